#include "YouTubeURL.h"

#include <QUrl>
#include <QUrlQuery>

#include "model/Graphemes.h"

namespace burb::YouTubeURL {

bool valid(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A link pasted onto another one is two links, not a video: the second
    // would otherwise hide in the first one's video id or path.
    if (trimmed.indexOf(QStringLiteral("://")) != trimmed.lastIndexOf(QStringLiteral("://")))
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return false;

    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;

    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    const QString main = QString::fromUtf16(mainDomain);
    const QString shortLink = QString::fromUtf16(shortDomain);
    const bool isShort = host == shortLink || host == QStringLiteral("www.") + shortLink;
    const bool isMain = host == main || host.endsWith(QLatin1Char('.') + main);
    if (!isShort && !isMain)
        return false;

    const QString path = url.path(QUrl::FullyDecoded);
    if (isShort)
        return Graphemes::count(path) >= 2;

    if (path == u"/watch") {
        if (!url.hasQuery())
            return false;
        const QUrlQuery query(url);
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (name == u"v" && !value.isEmpty())
                return true;
        }
        return false;
    }

    for (const char16_t *prefix : {u"/shorts/", u"/live/", u"/embed/"}) {
        const QString p = QString::fromUtf16(prefix);
        if (path.startsWith(p) && Graphemes::count(path) > Graphemes::count(p))
            return true;
    }
    return false;
}

} // namespace burb::YouTubeURL
