#include <QtTest>

#include "E2eRig.h"
#include "PrivateBus.h"

using namespace burb;
using namespace burbtest;

// The machine sleeps mid-download: while it sleeps the server's connections
// go dead, neither answering nor refusing, and when it wakes the server
// answers again. The download goes on from its partial files in a new
// yt-dlp, not after the old one's socket time-outs, and ends whole.
// login1 is a stand-in on a bus of the test's own, handed to the app as its
// system bus.
class TestE2eSleep : public QObject {
    Q_OBJECT
private slots:
    void wakeRestartsFromThePartialFiles();
};


void TestE2eSleep::wakeRestartsFromThePartialFiles()
{
    PrivateBus bus;
    QVERIFY2(bus.start(), "dbus-daemon did not start, or login1's name was not taken");

    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    rig.setVariable(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    QString why;
    AppRun *app = rig.launchMidDownload(512 * 1024, 0.25, &why, QStringLiteral("127.0.0.1:%1").arg(rig.server().port()));
    QVERIFY2(app, qPrintable(why));
    const QList<ProcessInfo> before = rig.downloaders();
    QCOMPARE(before.size(), 1);

    QVERIFY(bus.prepareForSleep(true));
    rig.server().setSilent(true);
    QTest::qWait(30000);
    const qint64 servedAsleep = rig.server().bodyBytesServed();
    rig.server().setSilent(false);
    QVERIFY(bus.prepareForSleep(false));

    // A new yt-dlp takes over from the one whose connections died.
    QVERIFY2(E2eRig::waitUntil(*app, [&] {
        const QList<ProcessInfo> now = rig.downloaders();
        return now.size() == 1 && now.first().pid != before.first().pid;
    }, 60000, &why), qPrintable(why));
    rig.server().setThrottle(0);
    const QString quit = rig.finishAndQuit(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
    QVERIFY(rig.server().bodyBytesServed() > servedAsleep);
    const std::optional<DownloadJob> saved = rig.savedJob();
    QVERIFY(saved);
    QVERIFY2(saved->attempts >= 2, qPrintable(QString::number(saved->attempts)));
    const QString whole = rig.finishedWhole(1.6);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

QTEST_GUILESS_MAIN(TestE2eSleep)
#include "tst_e2e_sleep.moc"
