#include <QtTest>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

// Time lost to a connection that hangs: the server falls silent mid-stream
// and every connection open then stays dead; bytes must flow again within
// the minute and a bit the issue allows, and the file end whole. A link that
// is slow all along is no stall and is never restarted.
class TestE2eStall : public QObject {
    Q_OBJECT
private slots:
    void aSilentServerIsLeftBehind();
    void aSteadySlowLinkIsNotRestarted();
};

void TestE2eStall::aSilentServerIsLeftBehind()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QString why;
    AppRun *app = rig.launchMidDownload(512 * 1024, 0.25, &why);
    QVERIFY2(app, qPrintable(why));

    rig.server().setSilent(true);
    QTest::qWait(1000);
    const qint64 before = rig.server().bodyBytesServed();
    rig.server().setSilent(false); // new connections are answered; the open ones never again
    QVERIFY2(E2eRig::waitUntil(*app, [&] { return rig.server().bodyBytesServed() > before; }, 70000, &why),
        qPrintable(why));
    rig.server().setThrottle(0);
    const QString quit = rig.finishAndQuit(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
    const QString whole = rig.finishedWhole(1.6);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

void TestE2eStall::aSteadySlowLinkIsNotRestarted()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qint64 attemptsBefore = rig.job().attempts;
    rig.server().setThrottle(100 * 1024);
    QString error;
    AppRun *app = rig.launch(&error);
    QVERIFY2(app, qPrintable(error));
    const QString quit = rig.finishAndQuit(*app, 400000);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
    const std::optional<DownloadJob> saved = rig.savedJob();
    QVERIFY(saved);
    QCOMPARE(saved->attempts, attemptsBefore + 1); // the one attempt at start, never restarted
    const QString whole = rig.finishedWhole(1.05);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

QTEST_GUILESS_MAIN(TestE2eStall)
#include "tst_e2e_stall.moc"
