#include "YtDlpInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSaveFile>

#include "controller/PostedRun.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace burb {

namespace {
const QString asset = QStringLiteral("yt-dlp");
const QString sumsAsset = QStringLiteral("SHA2-256SUMS");

const QString noConnection = QStringLiteral("Нет связи с сервером обновлений — проверь подключение к интернету");
const QString noAnswer = QStringLiteral("Сервер обновлений не ответил вовремя — yt-dlp не обновлён");
const QString cutShort = QStringLiteral("Загрузка yt-dlp оборвалась — файл не установлен");
const QString badSum = QStringLiteral("Контрольная сумма не совпала — файл не установлен");
const QString noSum = QStringLiteral("В списке контрольных сумм нет yt-dlp — файл не установлен");
QString serverError(int status)
{
    return QStringLiteral("Сервер обновлений ответил ошибкой (HTTP %1) — yt-dlp не обновлён").arg(status);
}
const QString noPython
    = QStringLiteral("Для yt-dlp нужен python3 версии 3.10 или новее — установи его и попробуй снова");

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
} // namespace

YtDlpInstaller::YtDlpInstaller(QObject *parent) : YtDlpInstaller(Options{}, parent) { }

YtDlpInstaller::YtDlpInstaller(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_network(m_options.network ? m_options.network : new QNetworkAccessManager(this))
{
    if (m_options.home.isEmpty())
        m_options.home = QDir::homePath();
}

YtDlpInstaller::~YtDlpInstaller()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Its answer would reach nobody.
    if (m_python)
        m_python->stop();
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

void YtDlpInstaller::start()
{
    if (m_running)
        return;
    m_running = true;
    checkPython();
}

void YtDlpInstaller::checkPython()
{
    // The release is a zipapp: without a recent python3 it would not even start.
    // It runs through the app's runner, so that a quit ends it with the rest.
    QString python = m_options.python;
    if (!QFileInfo(python).isAbsolute())
        python = QStandardPaths::findExecutable(python);
    if (python.isEmpty()) {
        finish(false, noPython);
        return;
    }
    m_python = std::make_shared<ProcessRunner>();
    auto answer = std::make_shared<QString>();
    const auto started = startPosted(
        *m_python, this, python,
        {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.version_info >= (3,10))")},
        QProcessEnvironment::systemEnvironment(), [answer](const QString &line) { *answer = line; },
        [this, answer](const ProcessRunner::Exit &exit) {
            m_python.reset();
            if (exit.launched() && exit.code == 0 && answer->trimmed() == QLatin1String("True"))
                fetchSums();
            else
                finish(false, noPython);
        });
    if (!started) {
        m_python.reset();
        finish(false, noPython);
    }
}

QNetworkReply *YtDlpInstaller::get(const QString &name)
{
    QNetworkRequest request(releaseBase().resolved(QUrl(name)));
    request.setTransferTimeout(m_options.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Burblet"));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    return reply;
}

QString YtDlpInstaller::failureOf(QNetworkReply *reply, qint64 received) const
{
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error == QNetworkReply::NoError) {
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            return serverError(status.toInt());
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && received < length.toLongLong())
            return cutShort;
        return {};
    }
    // We never cancel a running reply ourselves: a cancel is the time-out.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return noAnswer;
    if (status.isValid() && status.toInt() >= 400)
        return serverError(status.toInt());
    if (received > 0 || status.isValid())
        return cutShort;
    return noConnection;
}

void YtDlpInstaller::fetchSums()
{
    QNetworkReply *reply = get(sumsAsset);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        if (const QString failure = failureOf(reply, body.size()); !failure.isEmpty())
            return finish(false, failure);
        const QByteArray sha = listedSha(body, asset);
        if (sha.isEmpty())
            return finish(false, noSum);
        fetchProgram(sha);
    });
}

void YtDlpInstaller::fetchProgram(const QByteArray &expectedSha)
{
    m_program.clear();
    m_hash.reset();
    QNetworkReply *reply = get(asset);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const QByteArray chunk = reply->readAll();
        m_hash.addData(chunk);
        m_program += chunk;
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &YtDlpInstaller::progress);
    connect(reply, &QNetworkReply::finished, this, [this, reply, expectedSha] {
        reply->deleteLater();
        const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        m_hash.addData(rest);
        m_program += rest;
        if (const QString failure = failureOf(reply, m_program.size()); !failure.isEmpty())
            return finish(false, failure);
        if (m_hash.result().toHex() != expectedSha)
            return finish(false, badSum);
        install(m_program);
    });
}

void YtDlpInstaller::install(const QByteArray &program)
{
    const QString bin = QFileInfo(targetPath()).absolutePath();
    if (!QDir().mkpath(bin))
        return finish(false, QStringLiteral("Не удалось создать папку %1").arg(bin));
    // Written under a name of our own, then renamed over the target: a link
    // at the target is replaced, never written through, and the earlier
    // file stays whole until the rename.
    const QString staging = bin + QStringLiteral("/.yt-dlp.new");
    QFileInfo stagingInfo(staging);
    if ((stagingInfo.exists() || stagingInfo.isSymLink()) && !QFile::remove(staging))
        return finish(false, QStringLiteral("Не удалось убрать %1").arg(staging));
    QSaveFile file(staging);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size() || !file.commit())
        return finish(false, QStringLiteral("Не удалось записать yt-dlp: %1").arg(file.errorString()));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(staging, mode)) {
        QFile::remove(staging);
        return finish(false, QStringLiteral("Не удалось сделать yt-dlp исполняемым"));
    }
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(targetPath()).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staging);
        return finish(false, QStringLiteral("Не удалось заменить %1: %2").arg(targetPath(), reason));
    }
    finish(true, QStringLiteral("yt-dlp установлен в %1").arg(targetPath()));
}

void YtDlpInstaller::finish(bool ok, const QString &message)
{
    m_running = false;
    m_program.clear();
    m_reply = nullptr;
    emit finished(ok, message);
}

} // namespace burb
