#pragma once

#include <QString>

#include "controller/NetworkWatch.h"

namespace burbtest {

// The network as the test says it is.
class FakeNetworkWatch : public burb::NetworkWatch {
public:
    void watch(const QString &host, quint16 port) override
    {
        watched = QStringLiteral("%1:%2").arg(host).arg(port);
    }
    void stopWatching() override
    {
        watched.clear();
        presumedAway = false;
    }
    void presumeAway() override { presumedAway = true; }

    void comeBack() { emit returned(); }
    void wake() { emit connectionsLost(); }
    void sleep() { emit goingToSleep(); }

    QString watched; // empty while not watching
    bool presumedAway = false;
};

} // namespace burbtest
