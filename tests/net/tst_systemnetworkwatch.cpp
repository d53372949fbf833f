#include <QtTest>

#include <QTcpServer>

#include "BusService.h"
#include "net/SystemNetworkWatch.h"

using namespace burb;
using namespace burbtest;

namespace {

// A local port nothing listens on (the network away); `server` may take it later.
quint16 closedPort(QTcpServer &server)
{
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// Against a local port: closed (the network away), then listening (back).
class TestSystemNetworkWatch : public QObject {
    Q_OBJECT
private slots:
    void returnIsSeenOnlyAfterAnAbsence();
    void stoppedWatchSaysNothing();
    void oneAnswerBetweenAbsencesIsNoReturn();
    void sleepAndWakeAreToldFromLogindOnly();
    void afterAWakeTheNextAnswerIsAReturn();
};

const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

// login1's PrepareForSleep, from a stand-in that owns the name; the same
// signal from another program on the bus is not heard.
void TestSystemNetworkWatch::sleepAndWakeAreToldFromLogindOnly()
{
    const QString name = QStringLiteral("org.burbtest.login%1").arg(QCoreApplication::applicationPid());
    QObject login;
    BusService service{name, QStringLiteral("/org/freedesktop/login1"), &login};
    QVERIFY2(service.registered(), "run under dbus-run-session");
    QObject other;
    BusService impostor{name + QStringLiteral("x"), QStringLiteral("/org/freedesktop/login1"), &other};
    QVERIFY(impostor.registered());

    SystemNetworkWatch watch(SleepSignal::Options{BusService::client(), name});
    QSignalSpy sleeping(&watch, &NetworkWatch::goingToSleep);
    QSignalSpy lost(&watch, &NetworkWatch::connectionsLost);

    QVERIFY(impostor.emitSignal(manager, QStringLiteral("PrepareForSleep"), {false}));
    QVERIFY(service.emitSignal(manager, QStringLiteral("PrepareForSleep"), {true}));
    QTRY_COMPARE(sleeping.size(), 1);
    QCOMPARE(lost.size(), 0); // the impostor's wake, sent first, was not heard
    QVERIFY(service.emitSignal(manager, QStringLiteral("PrepareForSleep"), {false}));
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(sleeping.size(), 1);
}

// The host answered all along, yet after a wake its next answer is the
// return that restarts the download.
void TestSystemNetworkWatch::afterAWakeTheNextAnswerIsAReturn()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    SystemNetworkWatch watch;
    QSignalSpy returned(&watch, &NetworkWatch::returned);
    watch.watch("127.0.0.1", server.serverPort());
    QTest::qWait(1000);
    QCOMPARE(returned.size(), 0);
    watch.presumeAway();
    QTRY_COMPARE_WITH_TIMEOUT(returned.size(), 1, 5000);
    QTest::qWait(1000);
    QCOMPARE(returned.size(), 1);
}

void TestSystemNetworkWatch::returnIsSeenOnlyAfterAnAbsence()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();

    SystemNetworkWatch watch;
    QSignalSpy returned(&watch, &NetworkWatch::returned);
    watch.watch("127.0.0.1", port);
    QTest::qWait(2500); // reachable all along: that is no return
    QCOMPARE(returned.size(), 0);

    server.close();
    QTest::qWait(2500); // a probe sees it away
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(returned.size(), 1, 10000);
    QTest::qWait(2500);
    QCOMPARE(returned.size(), 1); // once per return
}

void TestSystemNetworkWatch::stoppedWatchSaysNothing()
{
    QTcpServer server;
    const quint16 port = closedPort(server);
    SystemNetworkWatch watch;
    QSignalSpy returned(&watch, &NetworkWatch::returned);
    watch.watch("127.0.0.1", port);
    QTest::qWait(500);
    watch.stopWatching();
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTest::qWait(4500);
    QCOMPARE(returned.size(), 0);
}

// A network that flickers: the host answers one probe and is gone again
// before the next, which is no return; once it stays, it is.
void TestSystemNetworkWatch::oneAnswerBetweenAbsencesIsNoReturn()
{
    QTcpServer server;
    const quint16 port = closedPort(server);
    SystemNetworkWatch watch;
    QSignalSpy returned(&watch, &NetworkWatch::returned);
    watch.watch("127.0.0.1", port);
    QTest::qWait(500); // seen away

    int answered = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&server, &answered] {
        ++answered;
        server.close(); // gone again right after one answer
    });
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(answered, 1, 10000);
    QTest::qWait(3000);
    QCOMPARE(returned.size(), 0);

    server.disconnect();
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(returned.size(), 1, 10000);
}

QTEST_GUILESS_MAIN(TestSystemNetworkWatch)
#include "tst_systemnetworkwatch.moc"
