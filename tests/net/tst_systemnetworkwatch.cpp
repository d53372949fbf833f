#include <QtTest>

#include <QTcpServer>

#include "net/SystemNetworkWatch.h"

using namespace burb;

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
};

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
