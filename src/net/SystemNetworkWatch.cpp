#include "SystemNetworkWatch.h"

#include <QNetworkInformation>
#include <QTcpSocket>

namespace burb {

namespace {
constexpr int probeIntervalMs = 250;
// A silent host holds each probe for 1500 ms, so starts at 0, 250, 500 and 750 ms fill the limit
// and later ticks are skipped until one ends.
constexpr int probesInFlight = 4;
constexpr int probeTimeoutMs = 1500; // from the connection attempt, after the lookup
constexpr int lookupLimitMs = 10000; // a lookup that hangs gives no verdict
constexpr int confirmAfterMs = 200;  // how long it must keep answering
const char *const doneProperty = "burbProbeDone";
} // namespace

SystemNetworkWatch::SystemNetworkWatch(QObject *parent) : SystemNetworkWatch(SleepSignal::Options{}, parent) { }

SystemNetworkWatch::SystemNetworkWatch(const SleepSignal::Options &sleep, QObject *parent)
    : NetworkWatch(parent), m_sleep(sleep)
{
    connect(&m_sleep, &SleepSignal::goingToSleep, this, &NetworkWatch::goingToSleep);
    connect(&m_sleep, &SleepSignal::woke, this, &NetworkWatch::connectionsLost);
    m_interval.setInterval(probeIntervalMs);
    connect(&m_interval, &QTimer::timeout, this, &SystemNetworkWatch::probe);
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
            // Connections made over the old medium do not move to the new one.
            connect(info, &QNetworkInformation::transportMediumChanged, this,
                [this, medium = info->transportMedium()](QNetworkInformation::TransportMedium now) mutable {
                    using Medium = QNetworkInformation::TransportMedium;
                    const bool moved = medium != Medium::Unknown && now != Medium::Unknown && now != medium;
                    medium = now;
                    if (moved)
                        emit connectionsLost();
                });
        }
    }
}

SystemNetworkWatch::~SystemNetworkWatch()
{
    // The sockets are children, which QObject's destructor would delete only after this class's
    // members are gone.
    endAllProbes();
}

void SystemNetworkWatch::watch(const QString &host, quint16 port)
{
    // Repeating the same target must not forget that it was seen away.
    if (host == m_host && port == m_port && m_interval.isActive())
        return;
    endAllProbes();
    m_host = host;
    m_port = port;
    m_sawItAway = false;
    m_confirming = false;
    m_interval.start();
    probe();
}

void SystemNetworkWatch::stopWatching()
{
    // The empty host also stops a confirming probe whose single-shot timer is still running.
    m_host.clear();
    m_interval.stop();
    endAllProbes();
}

void SystemNetworkWatch::presumeAway()
{
    m_sawItAway = true;
    m_confirming = false;
    probe();
}

void SystemNetworkWatch::endAllProbes()
{
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        // An ended socket remains a child until deleteLater takes effect, so it can still turn up
        // here.
        if (socket->property(doneProperty).toBool())
            continue;
        socket->setProperty(doneProperty, true);
        socket->abort();
        socket->deleteLater();
    }
    m_inFlight = 0;
    m_lastAnswered = m_serial; // nothing started before now has a say
}

void SystemNetworkWatch::probe()
{
    if (m_host.isEmpty() || m_inFlight >= probesInFlight)
        return;
    const quint64 serial = ++m_serial;
    auto *socket = new QTcpSocket(this);
    ++m_inFlight;
    connect(socket, &QTcpSocket::connected, this, [this, socket, serial] { ended(socket, serial, true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, serial](QAbstractSocket::SocketError error) {
        // A failed name lookup is no verdict: it counts neither as away nor as back.
        ended(socket, serial, error == QAbstractSocket::HostNotFoundError ? std::nullopt : std::optional(false));
    });
    // The connection's own time-out starts once the name is looked up.
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket, serial](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState)
            QTimer::singleShot(probeTimeoutMs, socket, [this, socket, serial] { ended(socket, serial, false); });
    });
    QTimer::singleShot(lookupLimitMs, socket, [this, socket, serial] {
        if (socket->state() == QAbstractSocket::HostLookupState)
            ended(socket, serial, std::nullopt);
    });
    // Comes last, so that every handler is in place before the first state change.
    socket->connectToHost(m_host, m_port);
}

void SystemNetworkWatch::ended(QTcpSocket *socket, quint64 serial, std::optional<bool> reachable)
{
    if (socket->property(doneProperty).toBool())
        return;
    // Marked before abort(), whose own signals could otherwise lead back here and lower the count
    // twice.
    socket->setProperty(doneProperty, true);
    --m_inFlight;
    socket->abort();
    socket->deleteLater();
    // If probe 5 has connected and probe 4 then times out, that failure is dropped; a late success
    // still counts.
    if (!reachable || (serial <= m_lastAnswered && !*reachable))
        return; // no verdict, or news older than an answer already seen
    if (*reachable)
        m_lastAnswered = std::max(m_lastAnswered, serial);
    seen(*reachable);
}

void SystemNetworkWatch::seen(bool reachable)
{
    // Any failure also cancels a confirmation under way, so the 200 ms start afresh with the next
    // answer.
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
    // Answers from other probes may come too early: one after 120 ms is passed over, one after 210
    // ms confirms.
    if (m_answeringSince.elapsed() < confirmAfterMs)
        return;
    // Cleared before the signal, so a slot may call watch() at once, and a new signal needs a new
    // outage.
    m_sawItAway = false;
    m_confirming = false;
    emit returned();
}

} // namespace burb
