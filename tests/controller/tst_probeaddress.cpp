/*
 * Checks how ProbeAddress::of() turns a link and an optional override into a host and a port to
 * probe. addresses_data() supplies the rows and addresses() runs once for each.
 */
#include <QtTest>

#include "controller/ProbeAddress.h"

using namespace burb;

class TestProbeAddress : public QObject {
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
};

void TestProbeAddress::addresses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("host"); // empty: no probe
    QTest::addColumn<int>("port");
    QTest::newRow("https link") << "https://www.youtube.com/watch?v=x" << "" << "www.youtube.com" << 443;
    QTest::newRow("http link") << "http://127.0.0.1/manifest.mpd" << "" << "127.0.0.1" << 80;
    QTest::newRow("link with a port") << "http://127.0.0.1:8765/a" << "" << "127.0.0.1" << 8765;
    QTest::newRow("override wins") << "https://youtu.be/x" << "probe.example:81" << "probe.example" << 81;
    QTest::newRow("override without a port") << "https://youtu.be/x" << "probe.example" << "probe.example" << 443;
    QTest::newRow("IPv6 override") << "https://youtu.be/x" << "[::1]:9" << "::1" << 9;
    // A port above 65535, like port 0 below, gives no probe at all: neither the link's host nor
    // port 443 steps in.
    QTest::newRow("override with a bad port") << "https://youtu.be/x" << "probe.example:99999" << "" << 0;
    QTest::newRow("override with port 0") << "https://youtu.be/x" << "probe.example:0" << "" << 0;
    QTest::newRow("link without a host") << "youtube.com/watch?v=x" << "" << "" << 0;
}

void TestProbeAddress::addresses()
{
    QFETCH(QString, link);
    QFETCH(QString, override);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto address = ProbeAddress::of(link, override);
    // An empty host in a row stands for no address, and its port is then not compared.
    QCOMPARE(address.has_value(), !host.isEmpty());
    if (address) {
        QCOMPARE(address->host, host);
        // QCOMPARE wants the same type on both sides, hence the cast.
        QCOMPARE(int(address->port), port);
    }
}

QTEST_GUILESS_MAIN(TestProbeAddress)
#include "tst_probeaddress.moc"
