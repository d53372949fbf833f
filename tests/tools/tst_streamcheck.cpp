#include <QtTest>

#include "tools/StreamCheck.h"

using namespace burb;

class TestStreamCheck : public QObject {
    Q_OBJECT
private slots:
    void readsWhatFfprobeSays_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<double>>("durations");
        QTest::addColumn<bool>("whole");
        QTest::newRow("mp4, both whole") << "40.000000\n39.989000\n" << QList<double>{40.0, 39.989} << true;
        QTest::newRow("mkv tags, audio short") << "N/A,00:00:40.000000000\nN/A,00:00:37.994000000\n"
                                               << QList<double>{40.0, 37.994} << false;
        QTest::newRow("one stream") << "12.5\n" << QList<double>{12.5} << true;
        QTest::newRow("a line it cannot read") << "N/A\n40.0\n" << QList<double>{40.0} << true;
    }
    void readsWhatFfprobeSays()
    {
        QFETCH(QString, output);
        QFETCH(QList<double>, durations);
        QFETCH(bool, whole);
        const auto found = StreamCheck::durations(output);
        QVERIFY(found);
        QCOMPARE(*found, durations);
        QCOMPARE(StreamCheck::whole(*found), whole);
    }
    void nothingUsableIsNone()
    {
        QVERIFY(!StreamCheck::durations(QString()));
        QVERIFY(!StreamCheck::durations(QStringLiteral("N/A\n[mov,mp4] moov atom not found\n")));
    }
};

QTEST_GUILESS_MAIN(TestStreamCheck)
#include "tst_streamcheck.moc"
