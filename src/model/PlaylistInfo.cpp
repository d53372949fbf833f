#include "PlaylistInfo.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

#include "model/YouTubeURL.h"

namespace burb {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QString uploaderOf(const QJsonObject &object)
{
    const QString uploader = text(object, "uploader");
    return uploader.isEmpty() ? text(object, "channel") : uploader;
}

std::optional<PlaylistEntry> entryOf(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A channel's tab may hold lists; only videos are lined up.
    if (text(object, "_type") == u"playlist")
        return std::nullopt;
    PlaylistEntry entry;
    entry.id = text(object, "id");
    // The id goes into a link; one that could change the link is no video.
    if (!YouTubeURL::plainID(entry.id))
        return std::nullopt;
    const QString url = text(object, "url");
    const YouTubeURL::Link link = YouTubeURL::classify(url);
    if (link.kind == YouTubeURL::Link::Kind::playlist)
        return std::nullopt;
    // Older yt-dlp gives the bare id as the url; a link to another video is not trusted either.
    const bool ownLink = YouTubeURL::valid(url) && link.videoID == entry.id;
    entry.url = ownLink ? url.trimmed() : QStringLiteral("https://www.youtube.com/watch?v=") + entry.id;
    entry.title = text(object, "title");
    entry.uploader = uploaderOf(object);
    const QJsonValue duration = object.value(QLatin1String("duration"));
    if (duration.isDouble() && std::isfinite(duration.toDouble()) && duration.toDouble() >= 0)
        entry.duration = duration.toDouble();
    return entry;
}

} // namespace

VideoInfo PlaylistEntry::video() const
{
    VideoInfo info;
    info.id = id;
    info.title = title.isEmpty()
        ? QCoreApplication::translate("VideoInfo", "Видео %1", "A title for a video without one").arg(id)
        : title;
    info.uploader = uploader.isEmpty() ? QStringLiteral("YouTube") : uploader;
    info.duration = duration;
    return info;
}

Result<PlaylistInfo> PlaylistInfo::fromJSON(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error::platform(parseError.errorString());
    if (!document.isObject())
        return Error::fromBurb(BurbError::invalidMetadata());
    const QJsonObject root = document.object();
    const QJsonValue entries = root.value(QLatin1String("entries"));
    // A single video's document has no entries; it is not a list.
    if (!entries.isArray())
        return Error::fromBurb(BurbError::invalidMetadata());

    PlaylistInfo info;
    info.id = text(root, "id");
    info.title = text(root, "title");
    info.uploader = uploaderOf(root);
    const QJsonArray array = entries.toArray();
    info.entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (auto entry = entryOf(value))
            info.entries.append(std::move(*entry));
    }
    return info;
}

} // namespace burb
