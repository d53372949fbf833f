#include <QtTest>

#include "tools/YtDlpVersion.h"

using namespace burb;

class TestYtDlpVersion : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void outdatedAndStale_data();
    void outdatedAndStale();
};

void TestYtDlpVersion::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("release") << "2026.08.19\n"
                             << "2026.08.19" << QDate(2026, 8, 19);
    QTest::newRow("patch release") << "2025.11.12.1"
                                   << "2025.11.12.1" << QDate(2025, 11, 12);
    QTest::newRow("debian's") << "2023.03.04"
                              << "2023.03.04" << QDate(2023, 3, 4);
    QTest::newRow("spaces") << "  2024.01.02  "
                            << "2024.01.02" << QDate(2024, 1, 2);
    // Has the right shape but names no real day, so the digits alone are not enough.
    QTest::newRow("no such day") << "2025.02.30"
                                 << "" << QDate();
    QTest::newRow("words") << "yt-dlp 2025.11.12"
                           << "" << QDate();
    QTest::newRow("empty") << ""
                           << "" << QDate();
    // The newline ending the first row's output is accepted, but a second version after it is not.
    QTest::newRow("two lines") << "2025.11.12\n2025.11.13"
                               << "" << QDate();
}

void TestYtDlpVersion::parse()
{
    QFETCH(QString, output);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto version = YtDlpVersion::parse(output);
    // An empty text column marks a row that must yield no value; its date is then not compared.
    QCOMPARE(version.has_value(), !text.isEmpty());
    if (version) {
        QCOMPARE(version->text, text);
        QCOMPARE(version->date, date);
    }
}

void TestYtDlpVersion::outdatedAndStale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("outdated");
    QTest::addColumn<bool>("stale");
    QTest::newRow("debian's") << "2023.03.04" << QDate(2026, 12, 16) << true << true;
    QTest::newRow("day before the first") << "2025.11.11" << QDate(2025, 11, 20) << true << false;
    QTest::newRow("the first") << "2025.11.12" << QDate(2025, 11, 20) << false << false;
    // 19 August to 17 November is exactly 90 days, still fresh; one day more makes it stale.
    QTest::newRow("90 days") << "2026.08.19" << QDate(2026, 11, 17) << false << false;
    QTest::newRow("91 days") << "2026.08.19" << QDate(2026, 11, 18) << false << true;
}

void TestYtDlpVersion::outdatedAndStale()
{
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(bool, outdated);
    QFETCH(bool, stale);
    const auto version = YtDlpVersion::parse(text);
    QVERIFY(version);
    QCOMPARE(version->outdated(), outdated);
    QCOMPARE(version->stale(today), stale);
}

QTEST_GUILESS_MAIN(TestYtDlpVersion)
#include "tst_ytdlpversion.moc"
