#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "controller/NetworkWatch.h"

class QTcpSocket;

namespace burb {

// The network's return as the system and a cheap probe see it: a TCP
// connection to the watched host every 2 s (one at a time, each with a short
// time-out), and the system's reachability where Qt has a backend for it.
// A return counts once the host answers and still answers a moment later;
// the name lookup is no part of the verdict (a slow resolver is not an outage).
class SystemNetworkWatch : public NetworkWatch {
    Q_OBJECT

public:
    explicit SystemNetworkWatch(QObject *parent = nullptr);
    ~SystemNetworkWatch() override;

    void watch(const QString &host, quint16 port) override;
    void stopWatching() override;

private:
    void probe();
    void seen(bool reachable);

    QString m_host;
    quint16 m_port = 0;
    QTimer m_interval;
    QTimer m_timeout;
    QPointer<QTcpSocket> m_socket;
    bool m_sawItAway = false;
    bool m_confirming = false; // answered once since it was away
    QElapsedTimer m_answeringSince;
};

} // namespace burb
