#include "YtDlpOwnership.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace burb {

namespace {
const QLatin1String nightlyName("nightly");
} // namespace

YtDlpOwnership::YtDlpOwnership(QString memoryPath) : m_memoryPath(std::move(memoryPath))
{
    if (m_memoryPath.isEmpty())
        return;
    QFile file(m_memoryPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    m_path = root.value(QLatin1String("path")).toString();
    m_size = qint64(root.value(QLatin1String("size")).toDouble(-1));
    m_modifiedMs = qint64(root.value(QLatin1String("modifiedMs")).toDouble(-1));
    m_userAllows = root.value(QLatin1String("userAllows")).toBool(false);
    // Anything but the one other word keeps the stable releases.
    if (root.value(QLatin1String("channel")).toString() == nightlyName)
        m_channel = YtDlpChannel::nightly;
}

void YtDlpOwnership::installed(const QString &path)
{
    const QFileInfo file(path);
    m_path = file.absoluteFilePath();
    m_size = file.size();
    m_modifiedMs = file.lastModified().toMSecsSinceEpoch();
    save();
}

bool YtDlpOwnership::mayReplace(const QString &inUse, const QString &target) const
{
    const QFileInfo used(inUse);
    const QFileInfo aim(target);
    // A link or another place is someone else's install (a package, pipx, …).
    if (used.absoluteFilePath() != aim.absoluteFilePath() || used.isSymLink() || !used.isFile())
        return false;
    if (m_userAllows)
        return true;
    return m_path == used.absoluteFilePath() && m_size == used.size()
        && m_modifiedMs == used.lastModified().toMSecsSinceEpoch();
}

void YtDlpOwnership::setUserAllows(bool allows)
{
    if (allows == m_userAllows)
        return;
    m_userAllows = allows;
    save();
}

void YtDlpOwnership::setChannel(YtDlpChannel channel)
{
    if (channel == m_channel)
        return;
    m_channel = channel;
    save();
}

void YtDlpOwnership::save() const
{
    if (m_memoryPath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_memoryPath).absolutePath());
    QSaveFile file(m_memoryPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject root{{QLatin1String("path"), m_path}, {QLatin1String("size"), double(m_size)},
        {QLatin1String("modifiedMs"), double(m_modifiedMs)}, {QLatin1String("userAllows"), m_userAllows},
        {QLatin1String("channel"),
            m_channel == YtDlpChannel::nightly ? QString(nightlyName) : QStringLiteral("stable")}};
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace burb
