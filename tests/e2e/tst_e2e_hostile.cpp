#include <QtTest>

#include <csignal>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

// The real application on a machine that works against it: a job that
// crashes it at every resume, a home whose name holds "$HOME", and a state
// folder that cannot hold the one-copy lock.
class TestE2eHostile : public QObject {
    Q_OBJECT
private slots:
    void twoCrashesAtResumeHoldTheThird();
    void homeNamedWithDollarFinishes();
    void lockOutsideTheStateFolderStillMeansOneDownload();
};

void TestE2eHostile::twoCrashesAtResumeHoldTheThird()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    rig.throttleAudio(200 * 1024); // the download outlasts each crash

    QString error;
    QString why;
    for (int crash = 1; crash <= 2; ++crash) {
        AppRun *app = rig.launch(&error);
        QVERIFY2(app, qPrintable(error));
        QVERIFY2(E2eRig::waitUntil(
                     *app, [&rig] { return !rig.downloaders().isEmpty(); }, 120000, &why),
            qPrintable(QStringLiteral("start %1: %2").arg(crash).arg(why)));
        QVERIFY(app->sendSignal(SIGABRT));
        QVERIFY(app->waitForExit(30000));
        QCOMPARE(app->exitSignal(), SIGABRT); // noted, then raised again
        QVERIFY2(QTest::qWaitFor([&rig] { return rig.helpers().isEmpty(); }, 30000), "yt-dlp outlived the app");
    }

    // The third start stays up, starts nothing and shows the job paused.
    AppRun *app = rig.launch(&error);
    QVERIFY2(app, qPrintable(error));
    QVERIFY2(rig.waitForJob(
                 *app,
                 [](const DownloadJob &job) {
                     return job.state == JobState::paused && job.status.kind() == JobStatus::Kind::crashedAtResume;
                 },
                 60000, &why),
        qPrintable(why));
    bool started = false;
    // Watched for a while: nothing may start in it.
    const bool ended = QTest::qWaitFor(
        [&] {
            started = started || !rig.downloaders().isEmpty();
            return started || !app->isRunning();
        },
        8000);
    QVERIFY(!ended);
    QVERIFY(app->isRunning());
    QVERIFY(!started);
    QVERIFY(!rig.savedMessage().isEmpty());

    const QString quit = rig.quitLeavingNothing(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

// yt-dlp expands "$HOME" in what it is given; every path handed to it must
// reach it as it is, or ffmpeg is not found and the job never finishes.
void TestE2eHostile::homeNamedWithDollarFinishes()
{
    E2eRig rig;
    rig.setHomeName(QStringLiteral("burb-$HOME-XXXXXX"));
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(rig.home().contains(QLatin1String("$HOME")));

    QString error;
    AppRun *app = rig.launch(&error);
    QVERIFY2(app, qPrintable(error));
    QString why;
    QVERIFY2(rig.waitForJob(
                 *app, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
        qPrintable(why));
    const QString whole = rig.finishedWhole(1.1);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
    const QString quit = rig.quitLeavingNothing(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

// The state folder cannot hold the lock (here a folder stands where the
// lock file goes, which even root cannot lock; a read-only folder does the
// same for a user). A second start 4 s after the first must still hand over.
void TestE2eHostile::lockOutsideTheStateFolderStillMeansOneDownload()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    rig.throttleAudio(400 * 1024);
    QVERIFY(QDir().mkpath(QFileInfo(rig.statePath()).absolutePath() + QStringLiteral("/burblet.lock")));

    QString error;
    AppRun *first = rig.launch(&error);
    QVERIFY2(first, qPrintable(error));
    int most = 0;
    const auto count = [&] {
        most = std::max(most, int(rig.downloaders().size()));
        return false;
    };
    QString why;
    E2eRig::waitUntil(*first, count, 4000, &why);
    AppRun *second = rig.launch(&error);
    QVERIFY2(second, qPrintable(error));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     count();
                     return !second->isRunning();
                 },
                 30000),
        "the second copy stayed");
    QVERIFY2(first->isRunning(), qPrintable(first->stderrText()));
    QVERIFY2(second->exitedNormally(), qPrintable(second->stderrText()));
    QCOMPARE(second->exitCode(), 0);

    QVERIFY2(rig.waitForJob(
                 *first,
                 [&](const DownloadJob &job) {
                     count();
                     return job.state == JobState::finished;
                 },
                 240000, &why),
        qPrintable(why));
    QCOMPARE(most, 1);
    const QString whole = rig.finishedWhole(1.1);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
    const QString quit = rig.quitLeavingNothing(*first);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eHostile)
#include "tst_e2e_hostile.moc"
