/*
 * Turns a link, or an override that replaces it entirely, into a host and port, or into no value
 * when either is unusable.
 */
#include "ProbeAddress.h"

#include <QUrl>

namespace burb {

std::optional<ProbeAddress> ProbeAddress::of(const QString &link, const QString &override)
{
    ProbeAddress address;
    if (!override.isEmpty()) {
        // The last colon is the split, so "[::1]:8080" gives "[::1]" and 8080; "box" alone keeps
        // the default port 443.
        const qsizetype colon = override.lastIndexOf(QLatin1Char(':'));
        address.host = colon > 0 ? override.left(colon) : override;
        if (colon > 0) {
            bool ok = false;
            const uint port = override.mid(colon + 1).toUInt(&ok);
            // Port 0 marks a bad port: "box:abc" and "box:70000" both end as no value below.
            address.port = ok && port <= 65535 ? quint16(port) : 0;
        }
    } else {
        const QUrl url(link);
        address.host = url.host();
        const int port = url.port(url.scheme() == u"http" ? 80 : 443);
        address.port = port > 0 && port <= 65535 ? quint16(port) : 0;
    }
    // "[::1]:443" names an IPv6 host; the brackets are not part of it.
    if (address.host.size() > 2 && address.host.startsWith(QLatin1Char('[')) && address.host.endsWith(QLatin1Char(']')))
        address.host = address.host.mid(1, address.host.size() - 2);
    if (address.host.isEmpty() || address.port == 0)
        return std::nullopt;
    return address;
}

} // namespace burb
