#include <QtTest>

#include "FakeTools.h"
#include "Files.h"

using namespace burb;
using namespace burbtest;

class TestStallWatch : public QObject {
    Q_OBJECT
private slots:
    void aSilentConnectionIsRestarted();
    void aSteadySlowLinkIsLeftAlone();
    void aThrottledAttemptIsRestartedOnce();
    void ytDlpsOwnSleepIsNoStall();
};

// Bytes stop growing on an open connection: after a minute the attempt is
// restarted from its partial files, counted, with a word why.
void TestStallWatch::aSilentConnectionIsRestarted()
{
    ControllerRig rig;
    rig.stallSeconds = 60.0;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(1, untilStopped("[download]  30.0% of 10.00MiB at 1.00MiB/s ETA 00:07"));
    rig.tools.setScenario("write_output\nexit 0");
    vm.resume(job.id);
    QTRY_COMPARE(vm.jobs().first().progress, 0.3);
    for (int i = 0; i < 11; ++i)
        rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    QCOMPARE(rig.tools.calls(), 1); // 55 s: not yet
    rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    QTRY_COMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(rig.tools.calls(), 2);
    QCOMPARE(vm.jobs().first().attempts, 2);
}

// An hour at 100 KiB/s, growing all along: no restart.
void TestStallWatch::aSteadySlowLinkIsLeftAlone()
{
    ControllerRig rig;
    rig.stallSeconds = 60.0;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    // One progress line per step the test asks for: a file named "tick" is taken as a line.
    rig.tools.setScenario(1, "trap 'exit 1' INT TERM\ni=0\n"
                             "while :; do if [ -e \"$base/tick\" ]; then rm -f \"$base/tick\"; i=$((i+1));\n"
                             "  printf '[download]  %d.%02d%% of 400.00MiB at 100.00KiB/s ETA 01:00:00\\n' $((i/100)) $((i%100)); fi;"
                             " sleep 0.005; done");
    vm.resume(job.id);
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::running);
    const QString tick = rig.tools.home() + "/tick";
    for (int step = 0; step < 720; ++step) { // 720 × 5 s: an hour
        QVERIFY(writeFile(tick, "x"));
        QTRY_VERIFY2(!QFileInfo::exists(tick), qPrintable(QStringLiteral("step %1, runs %2").arg(step).arg(rig.tools.calls())));
        QTest::qWait(2); // the line reaches the session
        rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    }
    QCOMPARE(rig.tools.calls(), 1);
    QCOMPARE(vm.session().phase(), DownloadSession::Phase::running);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

// Throttled to a twentieth of the attempt's best speed for a minute: a new
// attempt, which starts slow and so is left alone.
void TestStallWatch::aThrottledAttemptIsRestartedOnce()
{
    ControllerRig rig;
    rig.stallSeconds = 60.0;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    const QString slowLines = "i=0\nwhile :; do if [ -e \"$base/tick\" ]; then rm -f \"$base/tick\"; i=$((i+1));\n"
                              "  printf '[download]  %d.%02d%% of 400.00MiB at 50.00KiB/s ETA 02:00:00\\n' $((i/100)) $((i%100)); fi;"
                              " sleep 0.005; done";
    rig.tools.setScenario(1, "trap 'exit 1' INT TERM\necho '[download]   0.01% of 400.00MiB at 2.00MiB/s ETA 03:00'\n" + slowLines);
    rig.tools.setScenario("trap 'exit 1' INT TERM\n" + slowLines);
    vm.resume(job.id);
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::running);
    const QString tick = rig.tools.home() + "/tick";
    for (int step = 0; step < 30; ++step) { // two and a half minutes
        QVERIFY(writeFile(tick, "x"));
        QTRY_VERIFY(!QFileInfo::exists(tick) || rig.tools.calls() > 1);
        QTest::qWait(2);
        rig.scheduler.advance(DownloadSession::stallCheckSeconds);
        QTRY_VERIFY(vm.session().phase() == DownloadSession::Phase::running);
    }
    QCOMPARE(rig.tools.calls(), 2);
    QCOMPARE(vm.jobs().first().attempts, 2);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

// yt-dlp sleeping in its own retry writes nothing, rightly.
void TestStallWatch::ytDlpsOwnSleepIsNoStall()
{
    ControllerRig rig;
    rig.stallSeconds = 60.0;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(1, "echo '[download]  30.0% of 10.00MiB'\n"
                             "echo '[download] Got error: The read operation timed out. Retrying (1/10)...'\n"
                             "echo 'Sleeping 90.00 seconds ...'\n" + untilStopped());
    vm.resume(job.id);
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::sleeping);
    for (int i = 0; i < 24; ++i) // two minutes
        rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    QCOMPARE(rig.tools.calls(), 1);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

QTEST_GUILESS_MAIN(TestStallWatch)
#include "tst_stallwatch.moc"
