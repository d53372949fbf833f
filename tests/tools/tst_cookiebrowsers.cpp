#include <QtTest>

#include "tools/CookieBrowsers.h"

using namespace burb;
using Platform = CookieBrowsers::Platform;

class TestCookieBrowsers : public QObject {
    Q_OBJECT
private slots:
    void offered_data();
    void offered();
    void usable_data();
    void usable();
};

void TestCookieBrowsers::offered_data()
{
    QTest::addColumn<QStringList>("profiles"); // folders made under the home
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QStringList>("browsers");
    QTest::newRow("nothing here") << QStringList{} << Platform::freeDesktop
                                  << QStringList{"firefox", "chrome", "chromium", "brave", "edge", "opera", "vivaldi"};
    QTest::newRow("used ones first")
        << QStringList{".config/vivaldi", "snap/firefox/common/.mozilla/firefox"} << Platform::freeDesktop
        << QStringList{"firefox", "vivaldi", "chrome", "chromium", "brave", "edge", "opera"};
    QTest::newRow("a file is no profile") << QStringList{} << Platform::freeDesktop
                                          << QStringList{"firefox", "chrome", "chromium", "brave", "edge", "opera", "vivaldi"};
    QTest::newRow("Safari on a Mac") << QStringList{} << Platform::macos
                                     << QStringList{"firefox", "chrome", "chromium", "brave", "edge", "opera", "vivaldi",
                                            "safari"};
}

void TestCookieBrowsers::offered()
{
    QFETCH(QStringList, profiles);
    QFETCH(Platform, platform);
    QFETCH(QStringList, browsers);
    QTemporaryDir home;
    for (const QString &profile : profiles)
        QVERIFY(QDir().mkpath(home.filePath(profile)));
    if (QByteArray(QTest::currentDataTag()) == "a file is no profile") {
        QVERIFY(QDir().mkpath(home.filePath(".config")));
        QFile file(home.filePath(".config/brave"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList seen;
    for (const CookieBrowsers::Browser &browser : CookieBrowsers::offered(home.path(), platform))
        seen << browser.value;
    QCOMPARE(seen, browsers);
}

void TestCookieBrowsers::usable_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("used");
    QTest::newRow("none") << "none" << Platform::freeDesktop << "none";
    QTest::newRow("firefox") << "firefox" << Platform::freeDesktop << "firefox";
    QTest::newRow("safari here") << "safari" << Platform::freeDesktop << "none";
    QTest::newRow("safari on a Mac") << "safari" << Platform::macos << "safari";
    QTest::newRow("unknown") << "netscape" << Platform::freeDesktop << "none";
    QTest::newRow("an option in disguise") << "--exec=rm" << Platform::freeDesktop << "none";
    QTest::newRow("empty") << "" << Platform::freeDesktop << "none";
}

void TestCookieBrowsers::usable()
{
    QFETCH(QString, value);
    QFETCH(Platform, platform);
    QFETCH(QString, used);
    QCOMPARE(CookieBrowsers::usableOrNone(value, platform), used);
    QCOMPARE(CookieBrowsers::usable(value, platform), used == value);
}

QTEST_GUILESS_MAIN(TestCookieBrowsers)
#include "tst_cookiebrowsers.moc"
