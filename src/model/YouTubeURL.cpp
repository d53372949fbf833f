#include "YouTubeURL.h"

#include <QUrl>
#include <QUrlQuery>

#include "model/Graphemes.h"

namespace burb::YouTubeURL {

namespace {

// Longer ids than this are not YouTube's; the longest seen are about 40.
constexpr qsizetype maxID = 128;

// The first non-empty value of the query item `name`, or an empty text.
QString firstValue(const QUrl &url, const QString &name)
{
    if (!url.hasQuery())
        return {};
    const QUrlQuery query(url);
    for (const auto &[item, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (item == name && !value.isEmpty())
            return value;
    }
    return {};
}

QString listIn(const QUrl &url)
{
    const QString list = firstValue(url, QStringLiteral("list"));
    return plainID(list) ? list : QString();
}

} // namespace

bool plainID(const QString &id)
{
    if (id.isEmpty() || id.size() > maxID)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString Link::listLink() const
{
    if (listID.isEmpty())
        return {};
    if (kind == Kind::videoInList && plainID(videoID))
        return QStringLiteral("https://www.youtube.com/watch?v=%1&list=%2").arg(videoID, listID);
    return QStringLiteral("https://www.youtube.com/playlist?list=%1").arg(listID);
}

Link classify(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A link pasted onto another one is two links, not a video: the second
    // would otherwise hide in the first one's video id or path.
    if (trimmed.indexOf(QStringLiteral("://")) != trimmed.lastIndexOf(QStringLiteral("://")))
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return {};

    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};

    const QString host = url.host().toLower();
    if (host.isEmpty())
        return {};
    const QString main = QString::fromUtf16(mainDomain);
    const QString shortLink = QString::fromUtf16(shortDomain);
    const bool isShort = host == shortLink || host == QStringLiteral("www.") + shortLink;
    const bool isMain = host == main || host.endsWith(QLatin1Char('.') + main);
    if (!isShort && !isMain)
        return {};

    // A video; with a list beside it, both can be had.
    const auto video = [&url](const QString &id) {
        const QString list = listIn(url);
        return Link{list.isEmpty() ? Link::Kind::video : Link::Kind::videoInList, id, list};
    };

    const QString path = url.path(QUrl::FullyDecoded);
    if (isShort) {
        if (Graphemes::count(path) < 2)
            return {};
        return video(path.mid(1).section(QLatin1Char('/'), 0, 0));
    }

    if (path == u"/watch") {
        const QString id = firstValue(url, QStringLiteral("v"));
        return id.isEmpty() ? Link{} : video(id);
    }
    if (path == u"/playlist") {
        const QString list = listIn(url);
        return list.isEmpty() ? Link{} : Link{Link::Kind::playlist, {}, list};
    }

    for (const char16_t *prefix : {u"/shorts/", u"/live/", u"/embed/"}) {
        const QString p = QString::fromUtf16(prefix);
        if (path.startsWith(p) && Graphemes::count(path) > Graphemes::count(p))
            return video(path.mid(p.size()).section(QLatin1Char('/'), 0, 0));
    }
    return {};
}

bool valid(const QString &text)
{
    const Link::Kind kind = classify(text).kind;
    return kind == Link::Kind::video || kind == Link::Kind::videoInList;
}

} // namespace burb::YouTubeURL
