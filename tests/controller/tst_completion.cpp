#include <QtTest>

#include "Analysed.h"
#include "Files.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");
const QString loop = untilStopped();

// A first attempt that failed, its retry pending.
bool waitingForRetry(ControllerRig &rig)
{
    if (!readyToDownload(rig, videoLink))
        return false;
    rig.tools.setScenario("exit 1");
    rig.vm().startNewOrResume();
    QElapsedTimer waited;
    waited.start();
    // Polls by hand because the QTRY macros return without a value on failure, which a bool
    // function can't do. qWait keeps the event loop turning so that the child's exit is noticed,
    // and after ten seconds the last line reports false.
    while (rig.vm().jobs().first().state != JobState::retrying && waited.elapsed() < 10000)
        QTest::qWait(20);
    return rig.vm().jobs().first().state == JobState::retrying;
}

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void retriesWithGrowingPause();
    void retryNoticeCarriesWhatItWaitsFor_data();
    void retryNoticeCarriesWhatItWaitsFor();
    void stopWhileRunning_data();
    void stopWhileRunning();
    void stopDuringPause();
    void stopWithNothingRunning();
    void resumeDuringPauseIsRefused();
    void retryWithYtDlpGone();
    void completion();
    void successWithoutFileIsRetried_data();
    void successWithoutFileIsRetried();
    void sameMergeFailureThreeTimesPausesForStartingOver();
    void damagedFilesOutlastAMissingTool();
    void fullDiskWaitsForRoom();
    void roomForTheRest_data();
    void roomForTheRest();
    void folderGoneWhileWaitingForRoom();
    void removeAndSelection();
    void removalShowsTheFoundVideosJob();
    void revealFolder();
};

void TestCompletion::retriesWithGrowingPause()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo 'ERROR: unable to download video data: HTTP Error 503'\nexit 1");
    rig.tools.setScenario(3, "exit 2");
    const int delaysBefore = int(rig.scheduler.requestedDelays().size());

    vm.startNewOrResume();
    const QList<int> pauses{5, 10, 20, 40, 80, 90, 90};
    for (int i = 0; i < pauses.size(); ++i) {
        const int attempt = i + 1;
        const int code = attempt == 2 ? 2 : 1;
        QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
        const DownloadJob job = vm.jobs().first();
        QCOMPARE(job.attempts, attempt);
        // yt-dlp's error line, when it printed one, says why.
        QCOMPARE(job.status.kind(), JobStatus::Kind::retrying);
        QCOMPARE(job.status.exitCode(), code);
        QCOMPARE(job.status.pauseSeconds(), pauses.at(i));
        QCOMPARE(job.status.failure().kind, code == 1 ? YtDlpFailure::Kind::http : YtDlpFailure::Kind::none);
        QCOMPARE(job.status.failure().httpStatus, code == 1 ? 503 : 0);
        QCOMPARE(vm.notice(), Notice::retry(job.status.failure()));
        QCOMPARE(rig.saved()->jobs.first().state, JobState::retrying);
        QVERIFY(vm.isBusy());
        QVERIFY(vm.selectedIsRunning());
        QCOMPARE(rig.scheduler.requestedDelays().last(), double(pauses.at(i)));

        rig.scheduler.advance(pauses.at(i) - 0.5);
        QTest::qWait(50);
        QCOMPARE(vm.jobs().first().state, JobState::retrying); // not yet
        rig.scheduler.advance(0.5);
        QTRY_COMPARE(vm.jobs().first().attempts, attempt + 1);
    }
    QList<double> asked = rig.scheduler.requestedDelays().mid(delaysBefore);
    // The stall watch looks every 5 s, as long as the first pause: both go
    // (each pause's length is checked on its status above).
    asked.removeAll(DownloadSession::stallCheckSeconds);
    QCOMPARE(asked, (QList<double>{10, 20, 40, 80, 90, 90}));
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

void TestCompletion::retryNoticeCarriesWhatItWaitsFor_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<YtDlpFailure::Kind>("kind");
    QTest::newRow("connection refused")
        << "echo 'ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>'\nexit 1"
        << YtDlpFailure::Kind::network;
    QTest::newRow("an extractor error") << "echo 'ERROR: [youtube] frog1: Unable to extract uploader id'\nexit 1"
                                        << YtDlpFailure::Kind::other;
    QTest::newRow("server error") << "echo 'ERROR: unable to download video data: HTTP Error 503'\nexit 1"
                                  << YtDlpFailure::Kind::http;
    QTest::newRow("nothing said") << "exit 1" << YtDlpFailure::Kind::none;
}

// The footer's word during a pause is told by what failed, not by the pause alone.
void TestCompletion::retryNoticeCarriesWhatItWaitsFor()
{
    QFETCH(QString, scenario);
    QFETCH(YtDlpFailure::Kind, kind);
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario(scenario);
    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    QCOMPARE(vm.notice().kind, Notice::Kind::waitingForRetry);
    QVERIFY(vm.notice().failure);
    QCOMPARE(vm.notice().failure->kind, kind);
    QCOMPARE(*vm.notice().failure, vm.jobs().first().status.failure());
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

void TestCompletion::stopWhileRunning_data()
{
    QTest::addColumn<QString>("onInterrupt");
    QTest::newRow("exits 1") << "exit 1";
    QTest::newRow("exits 0") << "exit 0"; // a stop wins over any status
    // The shell's no-op: the trap swallows SIGINT and the loop goes on, so the interrupt alone
    // can't end this child. That is why the wait for the end below allows ten seconds.
    QTest::newRow("ignores the interrupt") << ":";
}

void TestCompletion::stopWhileRunning()
{
    QFETCH(QString, onInterrupt);
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario(
        "trap '" + onInterrupt + "' INT\necho '[download]  12.0% of 1.00MiB'\nwhile :; do sleep 0.05; done");
    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().first().progress, 0.12);

    vm.stopDownload();
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stopping));
    QVERIFY(vm.isBusy()); // until the child has exited
    QCOMPARE(vm.jobs().first().state, JobState::downloading);
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.status.kind(), JobStatus::Kind::stopped);
    QCOMPARE(job.progress, 0.12);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stoppedCanContinue));
    QCOMPARE(rig.saved()->jobs.first().state, JobState::paused);
    QCOMPARE(rig.scheduler.pendingCount(), 0); // no retry
}

void TestCompletion::stopDuringPause()
{
    ControllerRig rig;
    QVERIFY(waitingForRetry(rig));
    BurbViewModel &vm = rig.vm();
    const int calls = rig.tools.calls();

    vm.stopDownload();
    QVERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::stoppedWhileWaiting);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::paused));
    QCOMPARE(rig.saved()->jobs.first().state, JobState::paused);
    rig.scheduler.advance(200);
    QTest::qWait(100);
    QCOMPARE(rig.tools.calls(), calls); // the retry never fires
}

void TestCompletion::stopWithNothingRunning()
{
    ControllerRig rig;
    BurbViewModel &vm = rig.make();
    QSignalSpy notice(&vm, &BurbViewModel::noticeChanged);
    vm.stopDownload();
    // A stop with nothing to stop changes nothing: no notice is sent and no state file is created.
    QVERIFY(notice.isEmpty());
    QVERIFY(!QFileInfo::exists(rig.statePath()));
}

void TestCompletion::resumeDuringPauseIsRefused()
{
    ControllerRig rig;
    QVERIFY(waitingForRetry(rig));
    BurbViewModel &vm = rig.vm();
    // While waiting, the continue button of the same job is refused like any
    // other start: the job is still the running one.
    vm.resumeSelected();
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stopFirst));
    QCOMPARE(vm.jobs().first().state, JobState::retrying);
}

void TestCompletion::retryWithYtDlpGone()
{
    ControllerRig rig;
    QVERIFY(waitingForRetry(rig));
    BurbViewModel &vm = rig.vm();
    rig.tools.remove("yt-dlp");
    rig.scheduler.advance(5);
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(
        vm.jobs().first().status, JobStatus::withDetail(JobStatus::Kind::toolMissing, "yt-dlp"));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::toolMissing, QStringLiteral("yt-dlp")));
    QCOMPARE(rig.saved()->jobs.first().state, JobState::paused);
}

void TestCompletion::completion()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    // A stop or kill with concurrent fragments leaves fragment files that
    // yt-dlp never cleans up; this job's go with the finish, no one else's.
    rig.tools.setScenario("echo '[download]  99.5% of 1.00MiB'\necho '[Merger] Merging formats into \"x.mkv\"'\n"
                          "touch \"$paths/Лягушки [frog1].f0.mp4.part-Frag2.part\" \"$paths/Лягушки [frog1].f1.m4a.part-Frag7\"\n"
                          "touch \"$paths/Другое [frog2].f0.mp4.part-Frag2\"\n"
                          "write_output\nexit 0");
    QSignalSpy pulse(&vm, &BurbViewModel::kwaPulseChanged);
    QSignalSpy completed(&vm, &BurbViewModel::jobCompleted);
    vm.startNewOrResume();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.first().first().toUuid(), vm.jobs().first().id);
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::finished);
    QCOMPARE(job.progress, 1.0);
    QCOMPARE(job.status.kind(), JobStatus::Kind::finished);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::finished));
    QCOMPARE(vm.kwaRepetitions(), 3);
    QCOMPARE(vm.kwaPulse(), 2);
    QCOMPARE(pulse.size(), 2);
    QCOMPARE(rig.saved()->jobs.first().state, JobState::finished);
    QStringList left = QDir(job.folderPath).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"Другое [frog2].f0.mp4.part-Frag2", "Лягушки [frog1].mkv"}));

    // A finished job is not started again.
    const int calls = rig.tools.calls();
    vm.resume(job.id);
    QCOMPARE(rig.tools.calls(), calls);
    QCOMPARE(vm.jobs().first().state, JobState::finished);
}

// Each row exits 0 yet leaves no usable video: no file, files under unfinished names, one stream
// that was not merged, or a file cut to zero bytes. The last shows that a right name is not
// enough.
void TestCompletion::successWithoutFileIsRetried_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("nothing written") << "exit 0";
    QTest::newRow("only partial files") << "write_output mkv.part\nwrite_output ytdl\nwrite_output temp.mkv\nexit 0";
    QTest::newRow("only one stream") << "write_output f137.mp4\nexit 0";
    QTest::newRow("empty file") << "write_output\n: > \"$f\"\nexit 0";
}

// yt-dlp's word alone does not finish a job: the file must be there.
void TestCompletion::successWithoutFileIsRetried()
{
    QFETCH(QString, scenario);
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario(scenario);
    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    QCOMPARE(vm.jobs().first().status, JobStatus::retrying(std::nullopt, 5, {}, false));
    QVERIFY(vm.isBusy());
    QCOMPARE(vm.kwaPulse(), 1); // no completion croak

    rig.tools.setScenario("write_output\nexit 0");
    rig.scheduler.advance(5);
    QTRY_COMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(vm.jobs().first().attempts, 2);
}

// Garbage in the partial files makes every merge fail the same way; after the
// third such failure in a row retrying stops, and starting over clears them.
void TestCompletion::sameMergeFailureThreeTimesPausesForStartingOver()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    const QString poisoned = "printf junk > \"$paths/Лягушки [frog1].f0.mp4\"\n"
                             "echo 'ERROR: Postprocessing: Invalid data found when processing input'\nexit 1";
    rig.tools.setScenario(poisoned);
    rig.tools.setScenario(4, "echo 'ERROR: unable to download video data: HTTP Error 503'\nexit 1");
    vm.startNewOrResume();
    // Attempts 1, 2: merge; 3: network (the count starts again); 4, 5, 6: merge.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
        QCOMPARE(vm.jobs().first().attempts, attempt);
        QVERIFY(!vm.canStartOver());
        rig.scheduler.advance(90);
        QTRY_COMPARE(vm.jobs().first().attempts, attempt + 1);
    }
    QTRY_VERIFY(!vm.isBusy());
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.attempts, 6);
    QCOMPARE(job.status.kind(), JobStatus::Kind::damaged);
    QVERIFY(job.damagedPartials);
    QCOMPARE(rig.scheduler.pendingCount(), 0);
    QVERIFY(vm.canStartOver());
    QVERIFY(rig.saved()->jobs.first().damagedPartials);
    QCOMPARE(rig.saved()->jobs.first().status, job.status);

    // Another job's file in the same folder stays.
    QFile other(rig.defaultFolder() + "/Другое [frog2].f0.mp4");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    rig.tools.setScenario("test ! -e \"$paths/Лягушки [frog1].f0.mp4\" && write_output\nexit 0");
    vm.startSelectedOver();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::finished);
    QVERIFY(QFileInfo::exists(other.fileName()));
    QVERIFY(!vm.canStartOver());
    QVERIFY(!vm.jobs().first().damagedPartials);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::finished);
}

// The damage is a fact about the files, not about the last pause: a pause
// for a missing tool must not hide «Начать заново».
void TestCompletion::damagedFilesOutlastAMissingTool()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("printf junk > \"$paths/Лягушки [frog1].f0.mp4\"\n"
                          "echo 'ERROR: Postprocessing: Invalid data found when processing input'\nexit 1");
    QSignalSpy startOverChanged(&vm, &BurbViewModel::canStartOverChanged);
    vm.startNewOrResume();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
        rig.scheduler.advance(90);
    }
    QTRY_VERIFY(vm.canStartOver());
    QCOMPARE(startOverChanged.size(), 1);

    rig.tools.remove("ffmpeg");
    vm.resumeSelected();
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::toolMissing);
    QVERIFY(vm.jobs().first().damagedPartials);
    QVERIFY(vm.canStartOver());
    QCOMPARE(startOverChanged.size(), 1); // it never flipped

    // The tool is back; the state file and a new start keep the offer.
    rig.tools.install("ffmpeg");
    QCOMPARE(rig.saved()->jobs.first().status.kind(), JobStatus::Kind::toolMissing);
    QVERIFY(rig.saved()->jobs.first().damagedPartials);
    BurbViewModel &again = rig.make();
    again.setSelectedJobID(again.jobs().first().id);
    QVERIFY(again.canStartOver());
    QVERIFY(again.canContinue());
}

// The wait for room ends when the rest of the download fits, however small
// the disk, and never on the room a failed stream frees: its bytes are
// needed again. The line says how much room is needed.
void TestCompletion::roomForTheRest_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<qint64>("neededMiB");
    QTest::addColumn<qint64>("tooLittle");
    QTest::newRow("a small card") << "echo '[download]  50.0% of 10.00MiB'" << qint64(5) << qint64(4);
    QTest::newRow("two streams and the merge")
        << "echo '[info] frog1: Downloading 1 format(s): 137+140'\necho '[download] Destination: /x/v.f137.mp4'\n"
           "echo '[download]  60.0% of 100.00MiB'"
        << qint64(140) << qint64(80);
}

void TestCompletion::roomForTheRest()
{
    QFETCH(QString, printed);
    QFETCH(qint64, neededMiB);
    QFETCH(qint64, tooLittle);
    constexpr qint64 MiB = 1024 * 1024;
    ControllerRig rig;
    qint64 free = 0;
    rig.freeBytes = [&free](const QString &) { return free; };
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario(printed + "\necho 'ERROR: unable to write data: [Errno 28] No space left on device'\nexit 1");
    vm.startNewOrResume();
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::waitingForRoom);
    QCOMPARE(vm.jobs().first().status, JobStatus::waitingForRoom(neededMiB));
    const int calls = rig.tools.calls();
    free = tooLittle * MiB;
    for (int i = 0; i < 5; ++i)
        rig.scheduler.advance(DiskWait::lookSeconds);
    QCOMPARE(rig.tools.calls(), calls); // what fits is not fetched again
    rig.tools.setScenario("write_output\nexit 0");
    free = neededMiB * MiB;
    rig.scheduler.advance(DiskWait::lookSeconds);
    QTRY_COMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(rig.tools.calls(), calls + 1);
}

// A folder gone while it waits for room has no room to tell: the wait ends
// and the next attempt makes the folder again, as any attempt does.
void TestCompletion::folderGoneWhileWaitingForRoom()
{
    ControllerRig rig;
    rig.freeBytes = [](const QString &) { return qint64(0); };
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo 'ERROR: unable to write data: [Errno 28] No space left on device'\nexit 1");
    vm.startNewOrResume();
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::waitingForRoom);
    const int calls = rig.tools.calls();
    const QString folder = vm.jobs().first().folderPath;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().rename(folder, folder + ".away"));
    rig.tools.setScenario("write_output\nexit 0");
    rig.scheduler.advance(DiskWait::lookSeconds);
    QTRY_COMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(rig.tools.calls(), calls + 1);
}

// A full disk: no blind retries; the folder is looked at until there is
// room, then the download goes on by itself. A stop ends the wait.
void TestCompletion::fullDiskWaitsForRoom()
{
    ControllerRig rig;
    qint64 free = 0;
    rig.freeBytes = [&free](const QString &) { return free; };
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo 'ERROR: unable to write data: [Errno 28] No space left on device'\nexit 1");
    rig.tools.setScenario(3, "write_output\nexit 0");
    vm.startNewOrResume();
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::waitingForRoom);
    QCOMPARE(vm.jobs().first().state, JobState::retrying);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::waitingForRoom);
    QVERIFY(vm.isBusy());
    QVERIFY(vm.canStop());
    const int calls = rig.tools.calls();
    for (int i = 0; i < 5; ++i)
        rig.scheduler.advance(DiskWait::lookSeconds);
    QCOMPARE(rig.tools.calls(), calls); // nothing fetched while there is no room

    free = DiskWait::roomWhenUnknown; // the stand-in printed no sizes
    rig.scheduler.advance(DiskWait::lookSeconds);
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(vm.jobs().first().attempts, 2);

    // Stopped while waiting: paused, and no later look starts it.
    ControllerRig second;
    second.freeBytes = [](const QString &) { return qint64(0); };
    QVERIFY(readyToDownload(second, videoLink));
    second.tools.setScenario("echo 'ERROR: [Errno 122] Disk quota exceeded'\nexit 1");
    second.vm().startNewOrResume();
    QTRY_COMPARE(second.vm().session().phase(), DownloadSession::Phase::waitingForRoom);
    second.vm().stopDownload();
    QCOMPARE(second.vm().jobs().first().state, JobState::paused);
    second.scheduler.advance(60);
    QVERIFY(!second.vm().isBusy());
    QCOMPARE(second.scheduler.pendingCount(), 0);
}

void TestCompletion::removeAndSelection()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QString folder = rig.tempPath() + "/out";
    QList<DownloadJob> jobs;
    for (const char *id : {"a", "b", "c"})
        jobs.append(DownloadJob::create(
            QStringLiteral("https://youtu.be/") + id, VideoInfo{id, id, "U", {}, {}, {}}, folder, "none", 1));
    // Saved before the controller is made, so the three jobs are loaded from the state file and no
    // analysis run is needed.
    rig.save({jobs, folder, "none"});
    QDir().mkpath(folder);
    QFile partial(folder + "/a [a].mkv.part");
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.close();

    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(loop);
    // Resuming also selects the job, which the next line relies on: removeSelected then aims at
    // the running job and must leave it alone.
    vm.resume(jobs.at(0).id); // a runs
    QCOMPARE(vm.selectedJobID(), std::optional(jobs.at(0).id));
    vm.removeSelected(); // the running job stays
    QCOMPARE(vm.jobs().size(), 3);

    vm.setSelectedJobID(jobs.at(2).id);
    // Only the running job is protected; c can go while a downloads. The selection moves to the
    // last job left: b after c is removed, then a after b.
    vm.removeSelected();
    QCOMPARE(vm.jobs().size(), 2);
    QCOMPARE(vm.selectedJobID(), std::optional(jobs.at(1).id)); // the last remaining
    QCOMPARE(rig.saved()->jobs.size(), 2);
    vm.removeSelected();
    QCOMPARE(vm.selectedJobID(), std::optional(jobs.at(0).id));
    vm.stopDownload();
    // Removal of a is refused until its child has exited, so the end of the stop must be awaited
    // first.
    QTRY_VERIFY(!vm.isBusy());
    vm.removeSelected();
    QVERIFY(vm.jobs().isEmpty());
    QVERIFY(!vm.selectedJobID());
    QVERIFY(rig.saved()->jobs.isEmpty());
    QVERIFY(partial.exists()); // files on disk stay
}

// With a video found, the job shown after a removal is the video's own (or none).
void TestCompletion::removalShowsTheFoundVideosJob()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QString folder = rig.defaultFolder();
    const DownloadJob a = makeJob("a", JobState::paused, folder, 1);
    const DownloadJob b = makeJob("b", JobState::paused, folder, 2);
    const DownloadJob c = makeJob("c", JobState::paused, folder, 3);
    rig.save({{a, b, c}, folder, "none"});
    BurbViewModel &vm = rig.make();
    QVERIFY(analyse(rig, "https://youtu.be/a", videoJson("a")));
    QCOMPARE(vm.selectedJobID(), std::optional(a.id));
    vm.setSelectedJobID(b.id);
    vm.removeSelected();
    QCOMPARE(vm.selectedJobID(), std::optional(a.id)); // not c, the newest
    vm.removeSelected();
    QCOMPARE(vm.selectedJobID(), std::nullopt);
    QCOMPARE(vm.jobs().size(), 1);
}

void TestCompletion::revealFolder()
{
    ControllerRig rig;
    const DownloadJob job
        = DownloadJob::create("https://youtu.be/a", VideoInfo{"a", "a", "U", {}, {}, {}}, "/jobs/folder", "none", 1);
    rig.save({{job}, "/chosen", "none"});
    BurbViewModel &vm = rig.make();
    // The selected job's own folder is opened, even though another one is chosen for new
    // downloads. Without a selection, the chosen folder is used. The rig records the requests, so
    // neither path has to exist.
    vm.revealFolder();
    vm.setSelectedJobID(std::nullopt);
    vm.revealFolder();
    QCOMPARE(rig.openedFolders, (QStringList{"/jobs/folder", "/chosen"}));
}

// Runs the tests with a QCoreApplication, so no display is needed, while timers and child
// processes still have their event loop.
QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
