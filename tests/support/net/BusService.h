#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtTest>

namespace burbtest {

// An object offered under a well-known name on the session bus, through a
// connection of its own: calls to it travel through the bus daemon as they
// would to another program, file descriptors included.
class BusService {
public:
    BusService(const QString &service, const QString &path, QObject *object)
        : m_service(service), m_path(path),
          m_connectionName(QStringLiteral("burbtest-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    {
        m_registered = m_bus.isConnected() && m_bus.registerObject(path, object, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(service);
    }
    ~BusService()
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(m_path);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    BusService(const BusService &) = delete;
    BusService &operator=(const BusService &) = delete;

    // Sends a signal from the service's own connection, as its owner would.
    bool emitSignal(const QString &interface, const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(m_path, interface, name);
        signal.setArguments(arguments);
        return m_bus.send(signal);
    }

    // False without a session bus (run the test under dbus-run-session).
    bool registered() const { return m_registered; }

    // The tests' own end of the bus, as the code under test sees it.
    static QDBusConnection client() { return QDBusConnection::sessionBus(); }

    // The rows of a test that the service is missing: its name not owned on
    // a bus that is there, or no bus at all.
    static void addMissingServiceRows()
    {
        QTest::addColumn<bool>("busThere");
        QTest::newRow("name not owned") << true;
        QTest::newRow("no bus") << false;
    }
    // The client connection, or one that never connected.
    static QDBusConnection clientOrNone(bool busThere)
    {
        return busThere ? client()
                        : QDBusConnection::connectToBus(
                            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("burbtest-nobus"));
    }

private:
    QString m_service;
    QString m_path;
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace burbtest
