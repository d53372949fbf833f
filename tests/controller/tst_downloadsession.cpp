#include <QtTest>

#include "Analysed.h"
#include "controller/DownloadSession.h"

using namespace burb;
using namespace burbtest;

using Phase = DownloadSession::Phase;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");

// The stand-in yt-dlp prints one progress line, then waits for a file
// "release" in its home: a number is its exit status, "kill" ends it by
// SIGKILL. It ignores SIGINT and SIGTERM, so a stop stays "stopping" until the
// test releases it. It gives up once its home is gone.
const QString heldChild = QStringLiteral(R"(trap '' INT TERM
echo '[download]  10.0% of 1.00MiB'
while [ ! -e "$base/release" ] && [ -d "$base" ]; do sleep 0.02; done
r=$(cat "$base/release" 2>/dev/null); rm -f "$base/release"
if [ "$r" = kill ]; then kill -KILL $$; fi
if [ "${r:-0}" = 0 ]; then write_output; fi
exit "${r:-0}")");

enum class Event { stop, resume, exit0, exit1, exitBySignal, retryTimer, removal, shutdown };

struct Outcome {
    Phase phase;
    JobState state;  // of the job in memory
    QString status;  // its compact form; empty: not checked
    int children;    // yt-dlp runs started in all (the analysis counts as one)
    JobState saved;  // in the state file afterwards
};

void release(ControllerRig &rig, const QString &how)
{
    QFile file(rig.tools.home() + "/release");
    if (file.open(QIODevice::WriteOnly))
        file.write(how.toUtf8());
}

// Brings a new job of the rig to `phase`; false when it did not get there.
bool bringTo(ControllerRig &rig, Phase phase)
{
    if (!readyToDownload(rig, videoLink))
        return false;
    rig.tools.setScenario(heldChild);
    BurbViewModel &vm = rig.vm();
    if (phase == Phase::idle) {
        // A job that exists and has never run: refused for a missing tool.
        rig.tools.remove("deno");
        vm.startNewOrResume();
        rig.tools.install("deno");
        return vm.jobs().size() == 1 && vm.jobs().first().state == JobState::paused && !vm.isBusy();
    }
    vm.startNewOrResume();
    QElapsedTimer t;
    t.start();
    while (vm.jobs().first().progress != 0.1 && t.elapsed() < 10000)
        QTest::qWait(20);
    if (vm.session().phase() != Phase::running || vm.jobs().first().progress != 0.1)
        return false;
    if (phase == Phase::stopping) {
        vm.stopDownload();
        return vm.session().phase() == Phase::stopping;
    }
    if (phase == Phase::waitingForRetry) {
        release(rig, "1");
        t.restart();
        while (vm.session().phase() != Phase::waitingForRetry && t.elapsed() < 10000)
            QTest::qWait(20);
        return vm.session().phase() == Phase::waitingForRetry;
    }
    return true;
}

} // namespace

class TestDownloadSession : public QObject {
    Q_OBJECT
private slots:
    void phaseTable_data();
    void phaseTable();
    void retryPause_data();
    void retryPause();
    void retryAlreadyDueThenStopAndResumeStartsOneChild();
    void fragmentRefusedAgainAndAgainIsFetchedAnew();
    void stopWhileRestartingStops();
};

void TestDownloadSession::phaseTable_data()
{
    QTest::addColumn<Phase>("from");
    QTest::addColumn<Event>("event");
    QTest::addColumn<Phase>("to");
    QTest::addColumn<JobState>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("children");
    QTest::addColumn<JobState>("saved");
    QTest::addColumn<bool>("kept");

    const QString stoppedKept = QStringLiteral("stopped");
    const QString waiting1 = QStringLiteral("retrying;n=5;code=1");
    const QString waiting9 = QStringLiteral("retrying;n=5;code=9");
    const QString done = QStringLiteral("finished");
    const QString progress = QStringLiteral("progress;part=whole;f=0.1;total=1048576");
    const QString noDeno = QStringLiteral("toolMissing;detail=deno");
    const auto P = JobState::paused, D = JobState::downloading, R = JobState::retrying, F = JobState::finished;

    auto row = [](const char *name, Phase from, Event event, Phase to, JobState state, const QString &status,
                   int children, JobState saved, bool kept = true) {
        QTest::newRow(name) << from << event << to << state << status << children << saved << kept;
    };
    // The analysis is run 1; the first attempt run 2.
    row("idle/stop", Phase::idle, Event::stop, Phase::idle, P, noDeno, 1, P);
    row("idle/resume", Phase::idle, Event::resume, Phase::running, D, progress, 2, D);
    row("idle/retry timer", Phase::idle, Event::retryTimer, Phase::idle, P, noDeno, 1, P);
    row("idle/removal", Phase::idle, Event::removal, Phase::idle, P, {}, 1, P, false);
    row("idle/shutdown", Phase::idle, Event::shutdown, Phase::idle, P, noDeno, 1, P);

    row("running/stop", Phase::running, Event::stop, Phase::stopping, D, {}, 2, D);
    row("running/resume", Phase::running, Event::resume, Phase::running, D, {}, 2, D);
    row("running/exit 0", Phase::running, Event::exit0, Phase::idle, F, done, 2, F);
    row("running/exit 1", Phase::running, Event::exit1, Phase::waitingForRetry, R, waiting1, 2, R);
    row("running/killed", Phase::running, Event::exitBySignal, Phase::waitingForRetry, R, waiting9, 2, R);
    row("running/retry timer", Phase::running, Event::retryTimer, Phase::running, D, {}, 2, D);
    row("running/removal", Phase::running, Event::removal, Phase::running, D, {}, 2, D);
    row("running/shutdown", Phase::running, Event::shutdown, Phase::running, D, {}, 2, D);

    row("stopping/stop", Phase::stopping, Event::stop, Phase::stopping, D, {}, 2, D);
    row("stopping/resume", Phase::stopping, Event::resume, Phase::stopping, D, {}, 2, D);
    row("stopping/exit 0", Phase::stopping, Event::exit0, Phase::idle, P, stoppedKept, 2, P);
    row("stopping/exit 1", Phase::stopping, Event::exit1, Phase::idle, P, stoppedKept, 2, P);
    row("stopping/killed", Phase::stopping, Event::exitBySignal, Phase::idle, P, stoppedKept, 2, P);
    row("stopping/retry timer", Phase::stopping, Event::retryTimer, Phase::stopping, D, {}, 2, D);
    row("stopping/removal", Phase::stopping, Event::removal, Phase::stopping, D, {}, 2, D);
    // The user asked for the stop: the next start must not resume the job.
    row("stopping/shutdown", Phase::stopping, Event::shutdown, Phase::stopping, P, stoppedKept, 2, P);

    row("waiting/stop", Phase::waitingForRetry, Event::stop, Phase::idle, P,
        QStringLiteral("stoppedWhileWaiting"), 2, P);
    row("waiting/resume", Phase::waitingForRetry, Event::resume, Phase::waitingForRetry, R, waiting1, 2, R);
    row("waiting/retry timer", Phase::waitingForRetry, Event::retryTimer, Phase::running, D, progress, 3, D);
    row("waiting/removal", Phase::waitingForRetry, Event::removal, Phase::waitingForRetry, R, waiting1, 2, R);
    row("waiting/shutdown", Phase::waitingForRetry, Event::shutdown, Phase::waitingForRetry, R, waiting1, 2, R);
}

void TestDownloadSession::phaseTable()
{
    QFETCH(Phase, from);
    QFETCH(Event, event);
    QFETCH(Phase, to);
    QFETCH(JobState, state);
    QFETCH(QString, status);
    QFETCH(int, children);
    QFETCH(JobState, saved);
    QFETCH(bool, kept);

    ControllerRig rig;
    QVERIFY(bringTo(rig, from));
    BurbViewModel &vm = rig.vm();
    const QUuid id = vm.jobs().first().id;

    switch (event) {
    case Event::stop:
        vm.stopDownload();
        break;
    case Event::resume:
        vm.resume(id);
        break;
    case Event::exit0:
        release(rig, "0");
        break;
    case Event::exit1:
        release(rig, "1");
        break;
    case Event::exitBySignal:
        release(rig, "kill");
        break;
    case Event::retryTimer:
        rig.scheduler.advance(100);
        break;
    case Event::removal:
        vm.setSelectedJobID(id);
        vm.removeSelected();
        break;
    case Event::shutdown:
        vm.shutdown();
        break;
    }
    if (event == Event::exit0 || event == Event::exit1 || event == Event::exitBySignal)
        QTRY_COMPARE_WITH_TIMEOUT(vm.session().phase(), to, 10000);
    else
        QTest::qWait(150); // room for anything queued to happen

    QCOMPARE(vm.session().phase(), to);
    QCOMPARE(vm.isBusy(), to != Phase::idle);
    QCOMPARE(rig.tools.calls(), children);
    const auto file = rig.saved();
    QVERIFY(file.has_value());
    if (!kept) {
        QVERIFY(vm.jobs().isEmpty());
        QVERIFY(file->jobs.isEmpty());
        return;
    }
    QCOMPARE(vm.jobs().size(), 1);
    QCOMPARE(vm.jobs().first().state, state);
    if (!status.isEmpty())
        QCOMPARE(vm.jobs().first().status.raw(), status);
    QCOMPARE(file->jobs.first().state, saved);
    if (!status.isEmpty())
        QCOMPARE(file->jobs.first().status.raw(), status);

    if (event == Event::shutdown) {
        // Nothing more happens after the end, whatever the child does.
        release(rig, "1");
        rig.scheduler.advance(100);
        QTest::qWait(150);
        QCOMPARE(rig.tools.calls(), children);
        QCOMPARE(rig.saved()->jobs.first().state, saved);
    }
    release(rig, "0");
}

void TestDownloadSession::retryPause_data()
{
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<int>("pause");
    const QList<QPair<qint64, int>> table{
        {-5, 5}, {0, 5}, {1, 5}, {2, 10}, {3, 20}, {4, 40}, {5, 80}, {6, 90}, {7, 90}, {1000000, 90}};
    for (const auto &[attempts, pause] : table)
        QTest::addRow("%lld attempts", qlonglong(attempts)) << attempts << pause;
}

void TestDownloadSession::retryPause()
{
    QFETCH(qint64, attempts);
    QFETCH(int, pause);
    QCOMPARE(DownloadSession::retryPause(attempts), pause);
}

// The retry's time has come, and in the same turn the user stops and
// continues: exactly one yt-dlp may run on the job's partial files.
void TestDownloadSession::retryAlreadyDueThenStopAndResumeStartsOneChild()
{
    ControllerRig rig;
    QVERIFY(bringTo(rig, Phase::waitingForRetry));
    BurbViewModel &vm = rig.vm();
    const QUuid id = vm.jobs().first().id;
    QCOMPARE(rig.tools.calls(), 2);

    rig.scheduler.advance(5);
    vm.stopDownload();
    vm.resume(id);
    QCOMPARE(vm.session().phase(), Phase::stopping);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stopFirst));
    QTest::qWait(300);
    release(rig, "0");
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
    QTest::qWait(300); // anything still queued has run by now
    // The third run may have died of the stop before it could count itself;
    // a fourth would be a second child on the same partial files.
    QVERIFY2(rig.tools.calls() <= 3, qPrintable(QString::number(rig.tools.calls())));
    QVERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::stopped);
}

namespace {
// A run stuck on fragment 7: its finished part was never renamed, so the
// server refuses every resumed range. Fragment 8's file must survive.
QString stuckOnRangeScenario(const QString &folder)
{
    const QString dest = folder + "/Лягушки [frog1].f0.mp4";
    return QStringLiteral("trap 'exit 1' INT TERM\n"
                          "printf x > '%1.part-Frag7'; printf x > '%1.part-Frag7.part'; printf x > '%1.part-Frag8'\n"
                          "echo '[download] Destination: %1'\n"
                          "i=0; while [ $i -lt 5 ]; do\n"
                          "  echo '[download] Got error: HTTP Error 416: Requested Range Not Satisfiable. "
                          "Retrying fragment 7 (1/inf)...'; i=$((i+1)); done\n"
                          "while :; do sleep 0.05; done")
        .arg(dest);
}
} // namespace

void TestDownloadSession::fragmentRefusedAgainAndAgainIsFetchedAnew()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    const QString folder = rig.defaultFolder();
    rig.tools.setScenario(2, stuckOnRangeScenario(folder));
    // The restarted run finds fragment 8 still there, and only then finishes.
    rig.tools.setScenario(3, "test -e \"$paths/Лягушки [frog1].f0.mp4.part-Frag8\" && write_output\nexit 0");
    // Pauses asked for, the stall watch's looks aside.
    const auto pauses = [&rig] {
        return rig.scheduler.requestedDelays().size()
            - rig.scheduler.requestedDelays().count(DownloadSession::stallCheckSeconds);
    };
    const auto delays = pauses();

    vm.startNewOrResume();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
    const DownloadJob job = vm.jobs().first();
    QVERIFY2(job.state == JobState::finished, qPrintable(job.status.raw()));
    QCOMPARE(job.attempts, 2);
    QCOMPARE(rig.tools.calls(), 3);
    QCOMPARE(pauses(), delays); // no retry pause
    const QString dest = folder + "/Лягушки [frog1].f0.mp4";
    QVERIFY(!QFileInfo::exists(dest + ".part-Frag7"));
    QVERIFY(!QFileInfo::exists(dest + ".part-Frag7.part"));
    QVERIFY(!QFileInfo::exists(dest + ".part-Frag8")); // a leftover once the file is whole
}

void TestDownloadSession::stopWhileRestartingStops()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    // This run takes its time to stop, so the user's stop lands while it restarts.
    rig.tools.setScenario(
        2, stuckOnRangeScenario(rig.defaultFolder()).replace("trap 'exit 1' INT TERM", "trap 'sleep 0.5; exit 1' INT"));
    vm.startNewOrResume();
    QTRY_COMPARE_WITH_TIMEOUT(vm.session().phase(), Phase::restarting, 10000);
    vm.stopDownload();
    QCOMPARE(vm.session().phase(), Phase::stopping);
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::stopped);
    QCOMPARE(rig.tools.calls(), 2);
}

QTEST_GUILESS_MAIN(TestDownloadSession)
#include "tst_downloadsession.moc"
