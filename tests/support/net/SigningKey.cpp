#include "SigningKey.h"

#include <QFile>
#include <QProcess>

#include "ReleaseServer.h"

namespace burbtest {

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

SigningKey::SigningKey(const QString &name)
{
    if (!m_home.isValid())
        return;
    const QString uid = name + QStringLiteral(" <") + name.toLower() + QStringLiteral("@example.invalid>");
    if (gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"), uid,
                QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")})
            .isNull())
        return;
    if (gpg({QStringLiteral("--output"), keyring(), QStringLiteral("--export")}).isNull())
        return;
    // "fpr:::::::::<fingerprint>:" follows the key's "pub" line.
    const QByteArray listing = gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    for (const QByteArray &line : listing.split('\n'))
        if (line.startsWith("fpr:")) {
            m_fingerprint = QString::fromLatin1(line.split(':').value(9));
            break;
        }
}

SigningKey::~SigningKey()
{
    if (!m_home.isValid())
        return;
    QProcess kill;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), m_home.path());
    kill.setProcessEnvironment(environment);
    kill.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    kill.waitForFinished(10000);
}

QByteArray SigningKey::gpg(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), m_home.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("gpg"), QStringList{QStringLiteral("--batch"), QStringLiteral("--yes")} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("gpg %s failed: %s", qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QByteArray SigningKey::sign(const QByteArray &bytes) const
{
    const QString file = m_home.filePath(QStringLiteral("to-sign"));
    const QString signature = file + QStringLiteral(".sig");
    QFile::remove(signature);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return {};
    out.close();
    if (gpg({QStringLiteral("--output"), signature, QStringLiteral("--detach-sign"), file}).isNull())
        return {};
    return readFile(signature);
}

bool SigningKey::signRelease(ReleaseServer &server) const
{
    const QByteArray signature = sign(server.body(QStringLiteral("SHA2-256SUMS")));
    if (signature.isEmpty())
        return false;
    server.set(QStringLiteral("SHA2-256SUMS.sig"), {signature});
    return true;
}

bool SigningKey::joinKeyrings(const QString &path, const QList<const SigningKey *> &keys)
{
    // Binary keyrings are packet streams: one after another is one keyring.
    QByteArray joined;
    for (const SigningKey *key : keys) {
        const QByteArray ring = readFile(key->keyring());
        if (ring.isEmpty())
            return false;
        joined += ring;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(joined) == joined.size();
}

} // namespace burbtest
