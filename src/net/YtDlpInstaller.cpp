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
#include "tools/ReleaseProof.h"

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
// Serves three purposes at once: the file name on the server, the entry looked up in the checksum
// list and the name of the installed file.
const QString asset = QStringLiteral("yt-dlp");
const QString sumsAsset = QStringLiteral("SHA2-256SUMS");
const QString signatureAsset = QStringLiteral("SHA2-256SUMS.sig");
// Reads are taken in pieces no larger than this, so a fast server cannot
// pile its body up in memory.
constexpr qint64 readBuffer = 256 * 1024;

using Kind = InstallOutcome::Kind;

InstallOutcome failed(Kind kind, QString detail = {}, qint64 number = 0)
{
    return InstallOutcome::of(kind, std::move(detail), number);
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file is closed when `file` goes out of scope, so its content is written out before gpgv is
// started on it.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Gives 0 while no status line has come, or when the scheme has none; callers read 0 as "no HTTP
// answer", not as an error code.
int httpStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// Gives -1 when the server names no length. That is never above a limit, so such a body passes the
// early check and is held back only by the count kept while it is read.
qint64 declaredLength(QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}
} // namespace

YtDlpInstaller::YtDlpInstaller(QObject *parent) : YtDlpInstaller(Options{}, parent) { }

YtDlpInstaller::YtDlpInstaller(Options options, QObject *parent)
    : YtDlpUpdater(parent), m_options(std::move(options)),
      m_network(m_options.network ? m_options.network : new QNetworkAccessManager(this))
{
    if (m_options.home.isEmpty())
        m_options.home = QDir::homePath();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(failed(Kind::tooLong)); });
    m_childLimit.setSingleShot(true);
    connect(&m_childLimit, &QTimer::timeout, this, [this] { finish(failed(Kind::notWorking)); });
}

YtDlpInstaller::~YtDlpInstaller()
{
    if (QNetworkReply *lookup = m_lookup) {
        lookup->disconnect(this);
        lookup->abort();
        lookup->deleteLater();
    }
    dropReply();
    // Its answer would reach nobody.
    dropChild();
    m_program.reset();
    if (!m_staging.isEmpty())
        QFile::remove(m_staging);
}

QUrl YtDlpInstaller::releaseBase() const
{
    const bool nightly = channel() == YtDlpChannel::nightly;
    QString base = nightly ? m_options.nightlyRelease : m_options.release;
    if (base.isEmpty())
        base = qEnvironmentVariable(nightly ? "BURBLET_YTDLP_NIGHTLY_RELEASE" : "BURBLET_YTDLP_RELEASE");
    if (base.isEmpty())
        base = QString::fromLatin1(nightly ? nightlyAddress : releaseAddress);
    if (!base.endsWith('/'))
        base += '/';
    return QUrl(base);
}

QUrl YtDlpInstaller::latestPage() const
{
    QString page = releaseBase().toString();
    if (page.endsWith(QLatin1String("/download/")))
        page.chop(int(QStringLiteral("/download/").size()));
    return QUrl(page);
}

// GitHub answers /releases/latest with a redirect to /releases/tag/<version>:
// the newest stable version without its API (and its rate limit).
void YtDlpInstaller::lookUpNewest()
{
    if (m_lookup)
        return;
    // The redirect itself is the answer: it is not followed.
    QNetworkReply *reply = send(latestPage(), QNetworkRequest::ManualRedirectPolicy);
    m_lookup = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_lookup = nullptr;
        const int status = httpStatus(reply);
        const QString location = QString::fromUtf8(reply->rawHeader("Location"));
        const qsizetype tag = location.lastIndexOf(QLatin1String("/tag/"));
        std::optional<YtDlpVersion> newest;
        if (status >= 300 && status < 400 && tag >= 0)
            newest = YtDlpVersion::parse(QUrl::fromPercentEncoding(location.mid(tag + 5).toUtf8()));
        emit newestFound(newest);
    });
}

QString YtDlpInstaller::targetPath() const
{
    return m_options.home + QStringLiteral("/.local/bin/") + asset;
}

QByteArray YtDlpInstaller::releaseKeyring()
{
    QFile file(QStringLiteral(":/ytdlp-release-key.asc"));
    return file.open(QIODevice::ReadOnly) ? ReleaseProof::dearmor(file.readAll()) : QByteArray();
}

void YtDlpInstaller::start(const std::optional<YtDlpVersion> &installed)
{
    if (m_running)
        return;
    m_running = true;
    m_installed = installed;
    m_keyring = m_options.keyring;
    m_fingerprint = m_options.keyFingerprint;
    if (m_keyring.isEmpty()) {
        // A keyring from the environment brings its own pin; without one the
        // pin stays yt-dlp's, which another keyring cannot satisfy.
        m_keyring = qEnvironmentVariable("BURBLET_YTDLP_KEYRING");
        if (!m_keyring.isEmpty() && qEnvironmentVariableIsSet("BURBLET_YTDLP_KEY_FINGERPRINT"))
            m_fingerprint = qEnvironmentVariable("BURBLET_YTDLP_KEY_FINGERPRINT");
    }
    m_fingerprint = ReleaseProof::normalFingerprint(m_fingerprint);
    m_deadline.start(m_options.deadlineMs);
    checkPython();
}

void YtDlpInstaller::cancel()
{
    if (m_running)
        finish(failed(Kind::cancelled));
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
                    finish(failed(Kind::noPython));
            });
    if (!started)
        finish(failed(Kind::noPython));
}

QNetworkReply *YtDlpInstaller::send(const QUrl &url, QNetworkRequest::RedirectPolicy redirects)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_options.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Burblet"));
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(readBuffer);
    return reply;
}

QNetworkReply *YtDlpInstaller::get(const QString &name)
{
    QNetworkReply *reply = send(releaseBase().resolved(QUrl(name)), QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = reply;
    return reply;
}

std::optional<InstallOutcome> YtDlpInstaller::failureOf(QNetworkReply *reply, qint64 received) const
{
    const QNetworkReply::NetworkError error = reply->error();
    const int status = httpStatus(reply);
    if (error == QNetworkReply::NoError) {
        if (status != 0 && (status < 200 || status > 299))
            return failed(Kind::serverError, {}, status);
        const qint64 length = declaredLength(reply);
        if (length >= 0 && received < length)
            return failed(Kind::cutShort);
        return std::nullopt;
    }
    // A reply we end ourselves is let go first: a cancel here is the time-out.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return failed(Kind::noAnswer);
    if (status >= 400)
        return failed(Kind::serverError, {}, status);
    if (received > 0 || status != 0)
        return failed(Kind::cutShort);
    return failed(Kind::noConnection);
}

void YtDlpInstaller::fetchSmall(const QString &name, qint64 limit, InstallOutcome::Kind tooBig, BodyHandler done)
{
    QNetworkReply *reply = get(name);
    auto body = std::make_shared<QByteArray>();
    // False once the body outgrew its limit and the install ended.
    auto take = [this, reply, body, limit, tooBig] {
        const QByteArray chunk = reply->readAll();
        if (httpStatus(reply) >= 400)
            return true; // an error page is never used
        if (body->size() + chunk.size() > limit) {
            finish(failed(tooBig));
            return false;
        }
        body->append(chunk);
        return true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, limit, tooBig] {
        const int status = httpStatus(reply);
        if (status >= 200 && status <= 299 && declaredLength(reply) > limit)
            finish(failed(tooBig));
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
    fetchSmall(sumsAsset, m_options.sumsLimit, Kind::sumsTooBig, [this](QNetworkReply *reply, const QByteArray &sums) {
        if (const auto failure = failureOf(reply, sums.size()))
            return finish(*failure);
        fetchSignature(sums);
    });
}

void YtDlpInstaller::fetchSignature(const QByteArray &sums)
{
    fetchSmall(signatureAsset, m_options.signatureLimit, Kind::signatureTooBig,
        [this, sums](QNetworkReply *reply, const QByteArray &signature) {
            if (httpStatus(reply) == 404)
                return finish(failed(Kind::noSignature));
            if (const auto failure = failureOf(reply, signature.size()))
                return finish(*failure);
            if (signature.isEmpty())
                return finish(failed(Kind::noSignature));
            verifySignature(sums, signature);
        });
}

void YtDlpInstaller::verifySignature(const QByteArray &sums, const QByteArray &signature)
{
    QString gpgv = m_options.gpgv;
    if (!QFileInfo(gpgv).isAbsolute())
        gpgv = QStandardPaths::findExecutable(gpgv);
    if (gpgv.isEmpty())
        return finish(failed(Kind::noGpgv));
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/burblet-ytdlp-XXXXXX"));
    if (!m_work->isValid())
        return finish(failed(Kind::noTemporaryFolder));
    const QString sumsFile = m_work->filePath(sumsAsset);
    const QString signatureFile = m_work->filePath(signatureAsset);
    QString keyring = m_keyring;
    if (keyring.isEmpty()) {
        keyring = m_work->filePath(QStringLiteral("release-key.gpg"));
        const QByteArray key = releaseKeyring();
        if (key.isEmpty() || !writeWhole(keyring, key))
            return finish(failed(Kind::noKey));
    } else if (QFileInfo file(keyring); file.isFile()) {
        // gpgv looks a bare name up in its own folder.
        keyring = file.absoluteFilePath();
    } else {
        return finish(failed(Kind::noKey));
    }
    if (!writeWhole(sumsFile, sums) || !writeWhole(signatureFile, signature))
        return finish(failed(Kind::noTemporaryFolder));

    auto status = std::make_shared<ReleaseProof::GpgvStatus>(m_fingerprint);
    // gpgv must not touch the user's own GnuPG folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), m_work->path());
    const bool started = run(
        gpgv,
        {QStringLiteral("--keyring"), keyring, QStringLiteral("--status-fd"), QStringLiteral("1"), signatureFile,
            sumsFile},
        environment, [status](const QString &line) { status->read(line); },
        [this, status, sums](const ProcessRunner::Exit &exit) {
            if (!exit.launched())
                return finish(failed(Kind::noGpgv));
            switch (status->verdict(exit.code)) {
            case ReleaseProof::GpgvStatus::Verdict::pinned:
                break;
            case ReleaseProof::GpgvStatus::Verdict::stranger:
                return finish(failed(Kind::otherKey));
            case ReleaseProof::GpgvStatus::Verdict::bad:
                return finish(failed(Kind::badSignature));
            }
            const QList<QByteArray> shas = ReleaseProof::listedShas(sums, asset);
            if (shas.isEmpty())
                return finish(failed(Kind::noSum));
            if (shas.size() > 1)
                return finish(failed(Kind::twoSums)); // which one would be the release?
            fetchProgram(shas.first());
        });
    if (!started)
        finish(failed(Kind::noGpgv));
}

void YtDlpInstaller::fetchProgram(const QByteArray &expectedSha)
{
    const QString bin = QFileInfo(targetPath()).absolutePath();
    if (!QDir().mkpath(bin))
        return finish(failed(Kind::cannotMakeFolder, bin));
    // Beside the target, so that the final rename stays on one file system;
    // a link at the target is then replaced, never written through.
    // Not a QTemporaryFile: it keeps its descriptor open for writing past
    // close(), and a file open for writing cannot be run.
    QByteArray name = QFile::encodeName(bin + QStringLiteral("/.yt-dlp.XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return finish(failed(Kind::cannotWrite, systemReason()));
    m_staging = QFile::decodeName(name);
    m_program = std::make_unique<QFile>();
    if (!m_program->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return finish(failed(Kind::cannotWrite, m_program->errorString()));
    }
    m_hash.reset();
    m_received = 0;
    QNetworkReply *reply = get(asset);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const int status = httpStatus(reply);
        if (status >= 200 && status <= 299 && declaredLength(reply) > m_options.programLimit)
            finish(failed(Kind::programTooBig, {}, m_options.programLimit >> 20));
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
        if (const auto failure = failureOf(reply, m_received))
            return finish(*failure);
        if (m_hash.result().toHex() != expectedSha)
            return finish(failed(Kind::badSum));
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
        return finish(failed(Kind::programTooBig, {}, m_options.programLimit >> 20));
    m_received += chunk.size();
    m_hash.addData(chunk);
    // Straight to the disk: what was received is on disk, not in a buffer.
    if (m_program->write(chunk) != chunk.size() || !m_program->flush())
        return finish(failed(Kind::cannotWrite, m_program->errorString()));
}

void YtDlpInstaller::checkProgram()
{
    m_program->close();
    m_program.reset();
    const QString path = m_staging;
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(path, mode))
        return finish(failed(Kind::cannotMakeExecutable));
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
                return finish(failed(Kind::notWorking));
            if (m_version->outdated())
                return finish(failed(Kind::tooOld, m_version->text));
            // Old genuine files served again (a mirror, a proxy) must not roll the user back.
            if (m_installed && YtDlpVersion::compare(*m_version, *m_installed) < 0) {
                InstallOutcome older = failed(Kind::older, m_version->text);
                older.reason = m_installed->text;
                return finish(older);
            }
            install();
        });
    if (!started)
        return finish(failed(Kind::notWorking));
    m_childLimit.start(m_options.versionTimeoutMs);
}

void YtDlpInstaller::install()
{
    const QString staging = m_staging;
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(targetPath()).constData()) != 0) {
        InstallOutcome outcome = failed(Kind::cannotReplace, targetPath());
        outcome.reason = systemReason();
        return finish(outcome);
    }
    m_staging.clear();
    finish(InstallOutcome::of(Kind::installed, targetPath()));
}

// Safe to call with no reply. abort() emits finished() before it returns, so without the
// disconnect the handlers would run in the middle of the clean-up.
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
    // Raised even when no child is running, so that answers already posted by an ended one become
    // stale too.
    ++m_step;
    m_childLimit.stop();
    if (m_child) {
        m_child->stop();
        m_child.reset();
    }
}

void YtDlpInstaller::finish(const InstallOutcome &outcome)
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
    emit finished(outcome);
}

} // namespace burb
