#include <QtTest>

#include "model/ProgressParser.h"

using namespace burb;

class TestProgressParser : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
};

void TestProgressParser::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("expected"); // -1: no value

    QTest::newRow("estimate with fragments")
        << "[download]  37.8% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)" << 0.378;
    QTest::newRow("plain") << "[download]  19.2% of    6.46MiB at  390.19KiB/s ETA 00:13" << 0.192;
    QTest::newRow("hundred is one") << "[download] 100% of   10.05MiB in 00:00:16 at 614.03KiB/s" << 1.0;
    QTest::newRow("zero") << "[download]   0.0% of 1.00MiB" << 0.0;
    QTest::newRow("marker anywhere") << "x [download] 5%" << 0.05;
    QTest::newRow("no marker") << "[Merger] 45% merged" << -1.0;
    QTest::newRow("marker in other case") << "[Download] 45%" << -1.0;
    QTest::newRow("no percent") << "[download] Destination: /f/a.f0.mp4" << -1.0;
    QTest::newRow("first match in file name") << "[download] /f/12% off.mp4 has 50%" << 0.12;
    QTest::newRow("four digits") << "[download] 1234%" << -1.0;
    QTest::newRow("comma separator") << "[download] 12,5%" << 0.05;
    QTest::newRow("many decimals") << "[download] 99.99%" << 0.9999;
    QTest::newRow("above hundred") << "[download] 100.5%" << -1.0;
    QTest::newRow("dot without digits") << "[download] 7.%" << -1.0;
    // Read as the first number that ends at a '%', whatever comes before it.
    QTest::newRow("dot alone, a later one counts") << "[download] 12.% then 50%" << 0.5;
    QTest::newRow("fraction without integer") << "[download] .5%" << 0.05;
    QTest::newRow("two dots") << "[download] 5.12.34%" << 0.1234;
    QTest::newRow("long integer with fraction") << "[download] 1234.5%" << -1.0;
    QTest::newRow("three of four digits") << "[download] 1050%" << 0.5;
    QTest::newRow("non-ascii digits ignored") << QString::fromUtf16(u"[download] \u0664\u0665%") << -1.0;
}

void TestProgressParser::lines()
{
    QFETCH(QString, line);
    QFETCH(double, expected);
    const auto value = ProgressParser::percentage(line);
    if (expected < 0) {
        QVERIFY2(!value, qPrintable(QString::number(value.value_or(-1))));
    } else {
        QVERIFY(value);
        // QCOMPARE allows doubles a tiny relative error, so rounding in the division does no harm.
        QCOMPARE(*value, expected);
    }
}

QTEST_GUILESS_MAIN(TestProgressParser)
#include "tst_progressparser.moc"
