#include "NewestRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace burb {

namespace {
QString channelName(YtDlpChannel channel)
{
    return channel == YtDlpChannel::nightly ? QStringLiteral("nightly") : QStringLiteral("stable");
}
} // namespace

NewestRelease::NewestRelease(QString memoryPath) : m_memoryPath(std::move(memoryPath))
{
    if (m_memoryPath.isEmpty())
        return;
    QFile file(m_memoryPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString channel = root.value(QLatin1String("channel")).toString();
    const double askedAt = root.value(QLatin1String("askedAt")).toDouble(NAN);
    // A damaged memory is no answer: the channel is asked again.
    if (!std::isfinite(askedAt))
        return;
    if (channel == channelName(YtDlpChannel::stable))
        m_channel = YtDlpChannel::stable;
    else if (channel == channelName(YtDlpChannel::nightly))
        m_channel = YtDlpChannel::nightly;
    else
        return;
    m_askedAt = askedAt;
    m_newest = YtDlpVersion::parse(root.value(QLatin1String("newest")).toString());
}

double NewestRelease::dueIn(YtDlpChannel channel, double now, double interval) const
{
    if (m_channel != channel || now < m_askedAt)
        return 0;
    return std::max(0.0, m_askedAt + interval - now);
}

std::optional<YtDlpVersion> NewestRelease::newest(YtDlpChannel channel) const
{
    return m_channel == channel ? m_newest : std::nullopt;
}

void NewestRelease::note(YtDlpChannel channel, double askedAt, const std::optional<YtDlpVersion> &newest)
{
    m_channel = channel;
    m_askedAt = askedAt;
    m_newest = newest;
    if (m_memoryPath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_memoryPath).absolutePath());
    QSaveFile file(m_memoryPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QJsonObject root{{QLatin1String("channel"), channelName(channel)}, {QLatin1String("askedAt"), askedAt},
        {QLatin1String("newest"), newest ? newest->text : QString()}};
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace burb
