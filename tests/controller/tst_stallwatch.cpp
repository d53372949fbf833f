#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "Wait.h"

using namespace burb;
using namespace burbtest;

namespace {

// A paused job with the app's stall watch, run by a stand-in whose first run
// is `first` and whose later runs are `later`.
BurbViewModel &startJob(ControllerRig &rig, const QString &first, const QString &later = QStringLiteral("exit 0"))
{
    rig.stallSeconds = 60.0;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(1, first);
    rig.tools.setScenario(later);
    vm.resume(job.id);
    return vm;
}

// A stand-in that prints one progress line, growing, at `speed`, for each
// tick the test gives it (a file "tick" in its home).
QString linePerTick(const QString &speed)
{
    return "trap 'exit 1' INT TERM\ni=0\n"
           "while :; do if [ -e \"$base/tick\" ]; then rm -f \"$base/tick\"; i=$((i+1));\n"
           "  printf '[download]  %d.%02d%% of 400.00MiB at "
        + speed + " ETA 01:00:00\\n' $((i/100)) $((i%100)); fi; sleep 0.005; done";
}

double shownFraction(const BurbViewModel &vm)
{
    const JobStatus &status = vm.jobs().first().status;
    return status.kind() == JobStatus::Kind::progress ? status.progress().fraction : -1;
}

// One line, seen by the session, then 5 s of the test's clock.
bool tick(ControllerRig &rig)
{
    const BurbViewModel &vm = rig.vm();
    const double before = shownFraction(vm);
    const int runs = rig.tools.calls();
    const QString file = rig.tools.home() + "/tick";
    {
        QFile made(file); // the stand-in may take it at once
        if (!made.open(QIODevice::WriteOnly))
            return false;
    }
    // A restart on the way may swallow the line.
    if (!waitFor([&] { return shownFraction(vm) > before || rig.tools.calls() > runs; }))
        return false;
    rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    return true;
}

} // namespace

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
    BurbViewModel &vm
        = startJob(rig, untilStopped("[download]  30.0% of 10.00MiB at 1.00MiB/s ETA 00:07"), "write_output\nexit 0");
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
    BurbViewModel &vm = startJob(rig, linePerTick("100.00KiB/s"));
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::running);
    for (int step = 0; step < 720; ++step) // 720 × 5 s: an hour
        QVERIFY2(tick(rig), qPrintable(QStringLiteral("step %1, runs %2").arg(step).arg(rig.tools.calls())));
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
    const QString slow = linePerTick("50.00KiB/s");
    BurbViewModel &vm = startJob(
        rig, slow.left(slow.indexOf("i=0")) + "echo '[download]   0.01% of 400.00MiB at 2.00MiB/s ETA 03:00'\n"
            + slow.mid(slow.indexOf("i=0")),
        slow);
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::running);
    for (int step = 0; step < 30; ++step) { // two and a half minutes
        QVERIFY2(tick(rig), qPrintable(QStringLiteral("step %1, runs %2").arg(step).arg(rig.tools.calls())));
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
    BurbViewModel &vm = startJob(rig, "echo '[download]  30.0% of 10.00MiB'\n"
                                      "echo '[download] Got error: The read operation timed out. Retrying (1/10)...'\n"
                                      "echo 'Sleeping 90.00 seconds ...'\n"
            + untilStopped());
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::sleeping);
    for (int i = 0; i < 24; ++i) // two minutes
        rig.scheduler.advance(DownloadSession::stallCheckSeconds);
    QCOMPARE(rig.tools.calls(), 1);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

QTEST_GUILESS_MAIN(TestStallWatch)
#include "tst_stallwatch.moc"
