#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>

namespace burbtest {

// A bus daemon of one's own, for as long as the object lives, with a
// stand-in for login1 on it: an app pointed at it (DBUS_SYSTEM_BUS_ADDRESS)
// hears the stand-in's sleep and wake as the system's.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(connectionName);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    // Starts the daemon and takes login1's name there; false when either fails.
    bool start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QDBusConnection login = QDBusConnection::connectToBus(m_address, connectionName);
        return !m_address.isEmpty() && login.isConnected()
            && login.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    QString address() const { return m_address; }

    // login1's PrepareForSleep: true before the sleep, false after the wake.
    bool prepareForSleep(bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        return QDBusConnection(connectionName).send(signal);
    }

private:
    static constexpr const char *connectionName = "burbtest-login1";
    QProcess m_daemon;
    QString m_address;
};

} // namespace burbtest
