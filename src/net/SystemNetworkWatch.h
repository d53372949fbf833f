#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

#include "controller/NetworkWatch.h"
#include "net/SleepSignal.h"

class QTcpSocket;

namespace burb {

// The network's return as the system and a cheap probe see it: a TCP
// connection to the watched host every 250 ms, each with a short time-out
// (a few at once, so one that hangs holds back no other), and the system's
// reachability where Qt has a backend for it.
// A return counts once the host answers and still answers a moment later;
// the name lookup is no part of the verdict (a slow resolver is not an outage).
// A wake from sleep, or a move to another kind of network, is told as lost
// connections.
class SystemNetworkWatch : public NetworkWatch {
    Q_OBJECT

public:
    explicit SystemNetworkWatch(QObject *parent = nullptr);
    explicit SystemNetworkWatch(const SleepSignal::Options &sleep, QObject *parent = nullptr);
    ~SystemNetworkWatch() override;

    void watch(const QString &host, quint16 port) override;
    void stopWatching() override;
    void presumeAway() override;

private:
    void probe();
    // Ends one probe; `reachable` is its verdict (none: no verdict, as
    // after a lookup that failed or hung).
    void ended(QTcpSocket *socket, quint64 serial, std::optional<bool> reachable);
    void endAllProbes();
    void seen(bool reachable);

    QString m_host;
    quint16 m_port = 0;
    QTimer m_interval;
    int m_inFlight = 0;
    quint64 m_serial = 0;       // of the newest probe started
    quint64 m_lastAnswered = 0; // of the newest probe that answered
    bool m_sawItAway = false;
    bool m_confirming = false; // answered once since it was away
    QElapsedTimer m_answeringSince;
    SleepSignal m_sleep;
};

} // namespace burb
