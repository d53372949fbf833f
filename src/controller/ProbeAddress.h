#pragma once

#include <QString>

#include <optional>

namespace burb {

// Where the network watch knocks to learn that the network is back.
struct ProbeAddress {
    QString host;
    quint16 port = 443;

    // `override` ("host:port", for tests and odd networks) wins; otherwise the
    // link's own host and port. No value when neither names a host and port.
    static std::optional<ProbeAddress> of(const QString &link, const QString &override);

    bool operator==(const ProbeAddress &) const = default;
};

} // namespace burb
