#pragma once

#include <QObject>
#include <QString>

namespace burb {

// Tells when the network comes back while a download waits for it. Only a
// return counts: the network must have been seen away first, so that a
// failure with the network up does not turn into a retry without a pause.
class NetworkWatch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts or moves the watch to `host`:`port`; cheap to call again.
    virtual void watch(const QString &host, quint16 port) = 0;
    virtual void stopWatching() = 0;
    // The connections are known dead (the machine slept): the next answer
    // of the watched host counts as a return.
    virtual void presumeAway() = 0;

signals:
    void returned();
    // The machine woke from sleep, or moved to another network: whatever the
    // child had open is dead, though nothing told it so.
    void connectionsLost();
    // The machine is about to sleep.
    void goingToSleep();
};

} // namespace burb
