#include "YtDlpInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "controller/PostedRun.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace burb {

namespace {
const QString asset = QStringLiteral("yt-dlp");
const QString sumsAsset = QStringLiteral("SHA2-256SUMS");
const QString signatureAsset = QStringLiteral("SHA2-256SUMS.sig");
// Reads are taken in pieces no larger than this, so a fast server cannot
// pile its body up in memory.
constexpr qint64 readBuffer = 256 * 1024;

QString noConnection()
{
    return YtDlpInstaller::tr("Нет связи с сервером обновлений — проверь подключение к интернету");
}
QString noAnswer()
{
    return YtDlpInstaller::tr("Сервер обновлений не ответил вовремя — yt-dlp не обновлён");
}
QString cutShort()
{
    return YtDlpInstaller::tr("Загрузка yt-dlp оборвалась — файл не установлен");
}
QString badSum()
{
    return YtDlpInstaller::tr("Контрольная сумма не совпала — файл не установлен");
}
QString noSum()
{
    return YtDlpInstaller::tr("В списке контрольных сумм нет yt-dlp — файл не установлен");
}
QString serverError(int status)
{
    return YtDlpInstaller::tr("Сервер обновлений ответил ошибкой (HTTP %1) — yt-dlp не обновлён").arg(status);
}
QString noPython()
{
    return YtDlpInstaller::tr("Для yt-dlp нужен python3 версии 3.10 или новее — установи его и попробуй снова");
}
QString noSignature()
{
    return YtDlpInstaller::tr("Сервер обновлений не дал подписи к списку контрольных сумм — yt-dlp не обновлён");
}
QString badSignature()
{
    return YtDlpInstaller::tr("Подпись списка контрольных сумм неверна — yt-dlp не обновлён");
}
QString otherKey()
{
    return YtDlpInstaller::tr("Список контрольных сумм подписан не ключом yt-dlp — yt-dlp не обновлён");
}
QString noGpgv()
{
    return YtDlpInstaller::tr("Для проверки подписи нужна программа gpgv — установи пакет gpgv и попробуй снова");
}
QString noKey()
{
    return YtDlpInstaller::tr("Не найден ключ для проверки подписи yt-dlp — yt-dlp не обновлён");
}
QString sumsTooBig()
{
    return YtDlpInstaller::tr("Список контрольных сумм слишком велик — yt-dlp не обновлён");
}
QString signatureTooBig()
{
    return YtDlpInstaller::tr("Подпись списка контрольных сумм слишком велика — yt-dlp не обновлён");
}
QString programTooBig(qint64 limit)
{
    return YtDlpInstaller::tr("Файл yt-dlp на сервере больше %1 МиБ — это не yt-dlp, файл не установлен")
        .arg(limit / (1024 * 1024));
}
QString notWorking()
{
    return YtDlpInstaller::tr("Загруженный файл не работает как yt-dlp — файл не установлен");
}
QString tooOld(const YtDlpVersion &version)
{
    return YtDlpInstaller::tr("Загруженный yt-dlp версии %1 старее нужной %2 — файл не установлен")
        .arg(version.text, YtDlpVersion::firstSupportedText());
}
QString tooLong()
{
    return YtDlpInstaller::tr("Обновление yt-dlp не уложилось в отведённое время — yt-dlp не обновлён");
}
QString cancelled()
{
    return YtDlpInstaller::tr("Обновление yt-dlp отменено — прежний файл не тронут");
}
QString noTemp()
{
    return YtDlpInstaller::tr("Не удалось создать временную папку — yt-dlp не обновлён");
}

// The hash listed for `name` in a SHA2-256SUMS file ("<hex>  <name>", the
// name possibly marked binary with '*'), lower case; empty when absent.
QByteArray listedSha(const QByteArray &sums, const QString &name)
{
    for (const QByteArray &raw : sums.split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        QByteArray file = fields[1];
        if (file.startsWith('*'))
            file.remove(0, 1);
        const QByteArray hex = fields[0].toLower();
        if (file == name.toUtf8() && hex.size() == 64
            && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); }))
            return hex;
    }
    return {};
}

QString normalFingerprint(const QString &text)
{
    QString hex = text.toUpper();
    hex.remove(QLatin1Char(' '));
    return hex;
}

// The CRC-24 an armored OpenPGP block ends with.
quint32 crc24(const QByteArray &bytes)
{
    quint32 crc = 0xB704CE;
    for (const char byte : bytes) {
        crc ^= quint32(uchar(byte)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

int httpStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

qint64 declaredLength(QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}
} // namespace

YtDlpInstaller::YtDlpInstaller(QObject *parent) : YtDlpInstaller(Options{}, parent) { }

YtDlpInstaller::YtDlpInstaller(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_network(m_options.network ? m_options.network : new QNetworkAccessManager(this))
{
    if (m_options.home.isEmpty())
        m_options.home = QDir::homePath();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false, tooLong()); });
    m_childLimit.setSingleShot(true);
    connect(&m_childLimit, &QTimer::timeout, this, [this] { finish(false, notWorking()); });
}

YtDlpInstaller::~YtDlpInstaller()
{
    dropReply();
    // Its answer would reach nobody.
    dropChild();
    m_program.reset();
    if (!m_staging.isEmpty())
        QFile::remove(m_staging);
}

QUrl YtDlpInstaller::releaseBase() const
{
    QString base = m_options.release;
    if (base.isEmpty())
        base = qEnvironmentVariable("BURBLET_YTDLP_RELEASE");
    if (base.isEmpty())
        base = QString::fromLatin1(releaseAddress);
    if (!base.endsWith('/'))
        base += '/';
    return QUrl(base);
}

QString YtDlpInstaller::targetPath() const
{
    return m_options.home + QStringLiteral("/.local/bin/") + asset;
}

QByteArray YtDlpInstaller::dearmor(const QByteArray &armored)
{
    const QList<QByteArray> lines = armored.split('\n');
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].trimmed().startsWith("-----BEGIN PGP "))
        ++at;
    // Armor headers ("Comment: …") end at the first empty line.
    for (++at; at < lines.size() && !lines[at].trimmed().isEmpty(); ++at)
        if (lines[at].startsWith("-----"))
            return {};
    QByteArray base64;
    QByteArray checksum;
    for (++at; at < lines.size(); ++at) {
        const QByteArray line = lines[at].trimmed();
        if (line.startsWith("-----END PGP "))
            break;
        if (line.startsWith('=')) {
            checksum = line.mid(1);
            continue;
        }
        base64 += line;
    }
    if (at >= lines.size() || base64.isEmpty())
        return {};
    const auto body = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!body)
        return {};
    if (!checksum.isEmpty()) {
        const auto sum = QByteArray::fromBase64Encoding(checksum, QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray crc = sum.decoded;
        if (!sum || crc.size() != 3)
            return {};
        const quint32 expected = (quint32(uchar(crc[0])) << 16) | (quint32(uchar(crc[1])) << 8) | uchar(crc[2]);
        if (crc24(body.decoded) != expected)
            return {};
    }
    return body.decoded;
}

QByteArray YtDlpInstaller::releaseKeyring()
{
    QFile file(QStringLiteral(":/ytdlp-release-key.asc"));
    return file.open(QIODevice::ReadOnly) ? dearmor(file.readAll()) : QByteArray();
}

void YtDlpInstaller::start()
{
    if (m_running)
        return;
    m_running = true;
    m_keyring = m_options.keyring;
    m_fingerprint = m_options.keyFingerprint;
    if (m_keyring.isEmpty()) {
        // A keyring from the environment brings its own pin; without one the
        // pin stays yt-dlp's, which another keyring cannot satisfy.
        m_keyring = qEnvironmentVariable("BURBLET_YTDLP_KEYRING");
        if (!m_keyring.isEmpty() && qEnvironmentVariableIsSet("BURBLET_YTDLP_KEY_FINGERPRINT"))
            m_fingerprint = qEnvironmentVariable("BURBLET_YTDLP_KEY_FINGERPRINT");
    }
    m_fingerprint = normalFingerprint(m_fingerprint);
    m_deadline.start(m_options.deadlineMs);
    checkPython();
}

void YtDlpInstaller::cancel()
{
    if (m_running)
        finish(false, cancelled());
}

bool YtDlpInstaller::run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    std::function<void(const QString &)> onLine, std::function<void(const ProcessRunner::Exit &)> onExit)
{
    dropChild();
    const quint64 step = ++m_step;
    m_child = std::make_shared<ProcessRunner>();
    const auto started = startPosted(
        *m_child, this, program, arguments, environment,
        [this, step, onLine](const QString &line) {
            if (step == m_step)
                onLine(line);
        },
        [this, step, onExit](const ProcessRunner::Exit &exit) {
            if (step != m_step)
                return;
            m_child.reset();
            m_childLimit.stop();
            onExit(exit);
        });
    if (!started.launched()) {
        m_child.reset();
        return false;
    }
    return true;
}

void YtDlpInstaller::checkPython()
{
    // The release is a zipapp: without a recent python3 it would not even start.
    // It runs through the app's runner, so that a quit ends it with the rest.
    QString python = m_options.python;
    if (!QFileInfo(python).isAbsolute())
        python = QStandardPaths::findExecutable(python);
    auto answer = std::make_shared<QString>();
    const bool started = !python.isEmpty()
        && run(
            python, {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.version_info >= (3,10))")},
            QProcessEnvironment::systemEnvironment(), [answer](const QString &line) { *answer = line; },
            [this, answer](const ProcessRunner::Exit &exit) {
                if (exit.launched() && exit.code == 0 && answer->trimmed() == QLatin1String("True"))
                    fetchSums();
                else
                    finish(false, noPython());
            });
    if (!started)
        finish(false, noPython());
}

QNetworkReply *YtDlpInstaller::get(const QString &name)
{
    QNetworkRequest request(releaseBase().resolved(QUrl(name)));
    request.setTransferTimeout(m_options.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Burblet"));
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(readBuffer);
    m_reply = reply;
    return reply;
}

QString YtDlpInstaller::failureOf(QNetworkReply *reply, qint64 received) const
{
    const QNetworkReply::NetworkError error = reply->error();
    const int status = httpStatus(reply);
    if (error == QNetworkReply::NoError) {
        if (status != 0 && (status < 200 || status > 299))
            return serverError(status);
        const qint64 length = declaredLength(reply);
        if (length >= 0 && received < length)
            return cutShort();
        return {};
    }
    // A reply we end ourselves is let go first: a cancel here is the time-out.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return noAnswer();
    if (status >= 400)
        return serverError(status);
    if (received > 0 || status != 0)
        return cutShort();
    return noConnection();
}

void YtDlpInstaller::fetchSmall(const QString &name, qint64 limit, const QString &tooBig, BodyHandler done)
{
    QNetworkReply *reply = get(name);
    auto body = std::make_shared<QByteArray>();
    // False once the body outgrew its limit and the install ended.
    auto take = [this, reply, body, limit, tooBig] {
        const QByteArray chunk = reply->readAll();
        if (httpStatus(reply) >= 400)
            return true; // an error page is never used
        if (body->size() + chunk.size() > limit) {
            finish(false, tooBig);
            return false;
        }
        body->append(chunk);
        return true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, limit, tooBig] {
        const int status = httpStatus(reply);
        if (status >= 200 && status <= 299 && declaredLength(reply) > limit)
            finish(false, tooBig);
    });
    connect(reply, &QNetworkReply::readyRead, this, [take] { take(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, take, body, done] {
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->isOpen() && !take())
            return;
        done(reply, *body);
    });
}

void YtDlpInstaller::fetchSums()
{
    fetchSmall(sumsAsset, m_options.sumsLimit, sumsTooBig(), [this](QNetworkReply *reply, const QByteArray &sums) {
        if (const QString failure = failureOf(reply, sums.size()); !failure.isEmpty())
            return finish(false, failure);
        fetchSignature(sums);
    });
}

void YtDlpInstaller::fetchSignature(const QByteArray &sums)
{
    fetchSmall(signatureAsset, m_options.signatureLimit, signatureTooBig(),
        [this, sums](QNetworkReply *reply, const QByteArray &signature) {
            if (httpStatus(reply) == 404)
                return finish(false, noSignature());
            if (const QString failure = failureOf(reply, signature.size()); !failure.isEmpty())
                return finish(false, failure);
            if (signature.isEmpty())
                return finish(false, noSignature());
            verifySignature(sums, signature);
        });
}

void YtDlpInstaller::verifySignature(const QByteArray &sums, const QByteArray &signature)
{
    QString gpgv = m_options.gpgv;
    if (!QFileInfo(gpgv).isAbsolute())
        gpgv = QStandardPaths::findExecutable(gpgv);
    if (gpgv.isEmpty())
        return finish(false, noGpgv());
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/burblet-ytdlp-XXXXXX"));
    if (!m_work->isValid())
        return finish(false, noTemp());
    const QString sumsFile = m_work->filePath(sumsAsset);
    const QString signatureFile = m_work->filePath(signatureAsset);
    QString keyring = m_keyring;
    if (keyring.isEmpty()) {
        keyring = m_work->filePath(QStringLiteral("release-key.gpg"));
        const QByteArray key = releaseKeyring();
        if (key.isEmpty() || !writeWhole(keyring, key))
            return finish(false, noKey());
    } else if (QFileInfo file(keyring); file.isFile()) {
        // gpgv looks a bare name up in its own folder.
        keyring = file.absoluteFilePath();
    } else {
        return finish(false, noKey());
    }
    if (!writeWhole(sumsFile, sums) || !writeWhole(signatureFile, signature))
        return finish(false, noTemp());

    struct Seen {
        bool pinned = false;   // a good signature by the pinned key
        bool stranger = false; // a good signature by any other key, or one by a key not in the ring
    };
    auto seen = std::make_shared<Seen>();
    const QString pin = m_fingerprint;
    // gpgv must not touch the user's own GnuPG folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), m_work->path());
    const bool started = run(
        gpgv,
        {QStringLiteral("--keyring"), keyring, QStringLiteral("--status-fd"), QStringLiteral("1"), signatureFile,
            sumsFile},
        environment,
        [seen, pin](const QString &line) {
            // "[GNUPG:] VALIDSIG <signing key> … <primary key>"; gpgv's own
            // words go to the same stream but never start with the tag.
            if (line.startsWith(QLatin1String("[GNUPG:] VALIDSIG "))) {
                const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const bool ours = !pin.isEmpty() && fields.size() >= 3
                    && (fields[2].toUpper() == pin || fields.last().toUpper() == pin);
                (ours ? seen->pinned : seen->stranger) = true;
            } else if (line.startsWith(QLatin1String("[GNUPG:] NO_PUBKEY "))) {
                seen->stranger = true;
            }
        },
        [this, seen, sums](const ProcessRunner::Exit &exit) {
            if (!exit.launched())
                return finish(false, noGpgv());
            if (exit.code == 0 && seen->pinned && !seen->stranger) {
                const QByteArray sha = listedSha(sums, asset);
                if (sha.isEmpty())
                    return finish(false, noSum());
                return fetchProgram(sha);
            }
            finish(false, seen->stranger ? otherKey() : badSignature());
        });
    if (!started)
        finish(false, noGpgv());
}

void YtDlpInstaller::fetchProgram(const QByteArray &expectedSha)
{
    const QString bin = QFileInfo(targetPath()).absolutePath();
    if (!QDir().mkpath(bin))
        return finish(false, tr("Не удалось создать папку %1").arg(bin));
    // Beside the target, so that the final rename stays on one file system;
    // a link at the target is then replaced, never written through.
    // Not a QTemporaryFile: it keeps its descriptor open for writing past
    // close(), and a file open for writing cannot be run.
    QByteArray name = QFile::encodeName(bin + QStringLiteral("/.yt-dlp.XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return finish(false, tr("Не удалось записать yt-dlp: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_staging = QFile::decodeName(name);
    m_program = std::make_unique<QFile>();
    if (!m_program->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return finish(false, tr("Не удалось записать yt-dlp: %1").arg(m_program->errorString()));
    }
    m_hash.reset();
    m_received = 0;
    QNetworkReply *reply = get(asset);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const int status = httpStatus(reply);
        if (status >= 200 && status <= 299 && declaredLength(reply) > m_options.programLimit)
            finish(false, programTooBig(m_options.programLimit));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { receiveProgram(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, &YtDlpInstaller::progress);
    connect(reply, &QNetworkReply::finished, this, [this, reply, expectedSha] {
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->isOpen())
            receiveProgram(reply);
        if (!m_running)
            return;
        if (const QString failure = failureOf(reply, m_received); !failure.isEmpty())
            return finish(false, failure);
        if (m_hash.result().toHex() != expectedSha)
            return finish(false, badSum());
        checkProgram();
    });
}

void YtDlpInstaller::receiveProgram(QNetworkReply *reply)
{
    if (!m_running || !m_program)
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty() || httpStatus(reply) >= 400)
        return;
    if (m_received + chunk.size() > m_options.programLimit)
        return finish(false, programTooBig(m_options.programLimit));
    m_received += chunk.size();
    m_hash.addData(chunk);
    // Straight to the disk: what was received is on disk, not in a buffer.
    if (m_program->write(chunk) != chunk.size() || !m_program->flush())
        return finish(false, tr("Не удалось записать yt-dlp: %1").arg(m_program->errorString()));
}

void YtDlpInstaller::checkProgram()
{
    m_program->close();
    m_program.reset();
    const QString path = m_staging;
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(path, mode))
        return finish(false, tr("Не удалось сделать yt-dlp исполняемым"));
    // A summed and signed file may still be no program at all (a web page
    // served in its place): it has to say its version before it replaces one
    // that works.
    m_version.reset();
    const bool started = run(
        path, {QStringLiteral("--version")}, QProcessEnvironment::systemEnvironment(),
        [this](const QString &line) {
            if (!m_version)
                m_version = YtDlpVersion::parse(line);
        },
        [this](const ProcessRunner::Exit &exit) {
            if (!exit.launched() || exit.code != 0 || !m_version)
                return finish(false, notWorking());
            if (m_version->outdated())
                return finish(false, tooOld(*m_version));
            install();
        });
    if (!started)
        return finish(false, notWorking());
    m_childLimit.start(m_options.versionTimeoutMs);
}

void YtDlpInstaller::install()
{
    const QString staging = m_staging;
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(targetPath()).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return finish(false, tr("Не удалось заменить %1: %2").arg(targetPath(), reason));
    }
    m_staging.clear();
    finish(true, tr("yt-dlp установлен в %1").arg(targetPath()));
}

void YtDlpInstaller::dropReply()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // Let go first, so its abort reads as nothing of ours.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void YtDlpInstaller::dropChild()
{
    ++m_step;
    m_childLimit.stop();
    if (m_child) {
        m_child->stop();
        m_child.reset();
    }
}

void YtDlpInstaller::finish(bool ok, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    dropReply();
    dropChild();
    // The temporary file and folder go with their objects.
    m_program.reset();
    if (!m_staging.isEmpty())
        QFile::remove(m_staging);
    m_staging.clear();
    m_work.reset();
    m_version.reset();
    emit finished(ok, message);
}

} // namespace burb
