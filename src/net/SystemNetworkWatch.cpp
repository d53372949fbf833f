#include "SystemNetworkWatch.h"

#include <QNetworkInformation>
#include <QTcpSocket>

namespace burb {

namespace {
constexpr int probeIntervalMs = 2000;
constexpr int probeTimeoutMs = 1500; // from the connection attempt, after the lookup
constexpr int lookupLimitMs = 10000; // a lookup that hangs gives no verdict
constexpr int confirmAfterMs = 400;  // how long it must keep answering
} // namespace

SystemNetworkWatch::SystemNetworkWatch(QObject *parent) : NetworkWatch(parent)
{
    m_interval.setInterval(probeIntervalMs);
    connect(&m_interval, &QTimer::timeout, this, &SystemNetworkWatch::probe);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(probeTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        bool lookingUp = false;
        if (QTcpSocket *socket = m_socket) {
            lookingUp = socket->state() == QAbstractSocket::HostLookupState;
            m_socket = nullptr;
            socket->abort();
            socket->deleteLater();
        }
        if (!lookingUp)
            seen(false);
    });
    // Where the system tells reachability, its word comes at once.
    if (QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation *info = QNetworkInformation::instance()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (m_host.isEmpty())
                        return;
                    const bool online = reachability == QNetworkInformation::Reachability::Online;
                    const bool offline = reachability == QNetworkInformation::Reachability::Disconnected
                        || reachability == QNetworkInformation::Reachability::Local;
                    if (online || offline)
                        seen(online);
                });
        }
    }
}

SystemNetworkWatch::~SystemNetworkWatch()
{
    if (m_socket)
        m_socket->abort();
}

void SystemNetworkWatch::watch(const QString &host, quint16 port)
{
    if (host == m_host && port == m_port && m_interval.isActive())
        return;
    m_host = host;
    m_port = port;
    m_sawItAway = false;
    m_confirming = false;
    m_interval.start();
    probe();
}

void SystemNetworkWatch::stopWatching()
{
    m_host.clear();
    m_interval.stop();
    m_timeout.stop();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->abort();
        socket->deleteLater();
    }
}

void SystemNetworkWatch::probe()
{
    if (m_host.isEmpty() || m_socket)
        return; // one probe at a time
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (m_socket != socket)
            return;
        m_socket = nullptr;
        m_timeout.stop();
        socket->abort();
        socket->deleteLater();
        seen(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (m_socket != socket)
            return;
        m_socket = nullptr;
        m_timeout.stop();
        socket->deleteLater();
        if (error != QAbstractSocket::HostNotFoundError)
            seen(false);
    });
    // The connection's own time-out starts once the name is looked up.
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (m_socket == socket && state == QAbstractSocket::ConnectingState)
            m_timeout.start(probeTimeoutMs);
    });
    m_timeout.start(lookupLimitMs);
    socket->connectToHost(m_host, m_port);
}

void SystemNetworkWatch::seen(bool reachable)
{
    if (!reachable) {
        m_sawItAway = true;
        m_confirming = false;
        return;
    }
    if (!m_sawItAway || m_host.isEmpty())
        return;
    if (!m_confirming) {
        // One answer may be a flicker; it must still answer a moment later.
        m_confirming = true;
        m_answeringSince.start();
        QTimer::singleShot(confirmAfterMs, this, &SystemNetworkWatch::probe);
        return;
    }
    if (m_answeringSince.elapsed() < confirmAfterMs)
        return;
    m_sawItAway = false;
    m_confirming = false;
    emit returned();
}

} // namespace burb
