#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace burbtest {

bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

burb::DownloadJob makeJob(const QString &videoID, burb::JobState state, const QString &folder, double createdAt)
{
    burb::DownloadJob job = burb::DownloadJob::create(QStringLiteral("https://youtu.be/") + videoID,
        burb::VideoInfo{videoID, QStringLiteral("T ") + videoID, QStringLiteral("U"), std::nullopt, std::nullopt,
            std::nullopt},
        folder, QStringLiteral("none"), createdAt);
    job.state = state;
    return job;
}

QString untilStopped(const QString &first)
{
    QString script = QStringLiteral("trap 'exit 1' INT TERM\n");
    if (!first.isEmpty())
        script += QStringLiteral("echo '%1'\n").arg(first);
    return script + QStringLiteral("while :; do sleep 0.05; done");
}

} // namespace burbtest
