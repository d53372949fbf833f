#include <QtTest>

#include "Analysed.h"
#include "FakeTools.h"
#include "Files.h"

using namespace burb;
using namespace burbtest;

namespace {

// A download that notes when two run at once, holds while "hold" exists,
// then ends as the file "end-<n>" of its run says (the finished file when
// there is none).
const QString download = QStringLiteral(R"(
mkdir "$base/running" 2>/dev/null || touch "$base/overlap"
trap 'rmdir "$base/running"; exit 1' INT TERM
echo '[download]  50.0% of 1.00MiB'
while [ -f "$base/hold" ]; do sleep 0.02; done
rmdir "$base/running"
if [ -f "$base/end-$n" ]; then . "$base/end-$n"; fi
write_output
exit 0
)");

struct Rig {
    ControllerRig controller;
    QString folder;

    BurbViewModel &start()
    {
        controller.tools.installAll();
        BurbViewModel &vm = controller.make();
        folder = vm.folderPath();
        controller.tools.setScenario(download);
        return vm;
    }
    BurbViewModel &vm() { return controller.vm(); }
    bool hold() { return writeFile(controller.tools.home() + "/hold", "1"); }
    bool release() { return QFile::remove(controller.tools.home() + "/hold"); }
    // The run after `calls` more ends with `shell` instead of the finished file.
    void endRun(int run, const QString &shell)
    {
        writeFile(controller.tools.home() + QStringLiteral("/end-%1").arg(run), shell.toUtf8());
    }
    bool overlapped() const { return QFileInfo::exists(controller.tools.home() + "/overlap"); }

    // Finds video `id` and lines it up (or downloads it when nothing runs).
    bool add(const QString &id)
    {
        if (!analyse(controller, "https://youtu.be/" + id, videoJson(id)))
            return false;
        if (vm().isBusy()) {
            if (!vm().canQueue())
                return false;
            vm().queueVideo();
            return true;
        }
        // Counted once its run begins: the next analysis is the run after it.
        const int before = controller.tools.calls();
        vm().startNewOrResume();
        return waitFor([&] { return controller.tools.calls() > before; });
    }
    std::optional<QUuid> jobOf(const QString &videoID)
    {
        for (const DownloadJob &job : controller.vm().jobs())
            if (job.videoID == videoID)
                return job.id;
        return std::nullopt;
    }
    JobState stateOf(const QString &videoID)
    {
        for (const DownloadJob &job : controller.vm().jobs())
            if (job.videoID == videoID)
                return job.state;
        return JobState::paused;
    }
};

} // namespace

class TestQueue : public QObject {
    Q_OBJECT
private slots:
    void queuedLinksFinishOneAfterAnother();
    void whatTheNextWaitsFor_data();
    void whatTheNextWaitsFor();
    void orderAndRemovalAreSaved();
    void aRestartGoesOnWithTheQueue();
    void aListSkipsWhatIsDoneOrLinedUp();
    void anUnavailableVideoMakesWay();
    void aListOf500IsQueuedWithOneCall();
};

// Three links added while a download runs: each starts by itself after the
// one before, never two at once, and each waits in the file meanwhile.
void TestQueue::queuedLinksFinishOneAfterAnother()
{
    Rig rig;
    BurbViewModel &vm = rig.start();
    QVERIFY(rig.hold());
    QVERIFY(rig.add("frogA"));
    QTRY_VERIFY(vm.isBusy());
    QVERIFY(!vm.canDownload());
    for (const QString id : {"frogB", "frogC", "frogD"})
        QVERIFY2(rig.add(id), qPrintable(id));
    QCOMPARE(vm.queue(), (QList<QUuid>{*rig.jobOf("frogB"), *rig.jobOf("frogC"), *rig.jobOf("frogD")}));
    const PersistedData saved = *rig.controller.saved();
    QCOMPARE(saved.queue, vm.queue());
    for (const DownloadJob &job : saved.jobs) {
        if (job.videoID != "frogA") {
            QCOMPARE(job.state, JobState::paused); // what an earlier reader sees
            QCOMPARE(job.status.kind(), JobStatus::Kind::queued);
        }
    }
    QVERIFY(!vm.canQueue()); // the running one's own video
    QVERIFY(rig.release());
    QTRY_VERIFY(rig.stateOf("frogD") == JobState::finished);
    for (const QString id : {"frogA", "frogB", "frogC"})
        QCOMPARE(rig.stateOf(id), JobState::finished);
    QVERIFY(!rig.overlapped());
    QVERIFY(vm.queue().isEmpty());
    QTRY_VERIFY(rig.controller.saved()->queue.isEmpty());
    QTRY_VERIFY(!vm.isBusy());
}

void TestQueue::whatTheNextWaitsFor_data()
{
    QTest::addColumn<QString>("firstEnds");
    QTest::addColumn<bool>("stoppedByUser");
    QTest::addColumn<bool>("nextStarts");
    QTest::newRow("finished") << QString() << false << true;
    QTest::newRow("file too large for the disk")
        << "echo 'ERROR: unable to write data: [Errno 27] File too large'\nexit 1" << false << true;
    QTest::newRow("stopped by the user") << QString() << true << false;
    QTest::newRow("refused by yt-dlp") << "echo 'yt-dlp: error: no such option: --frog'\nexit 2" << false << true;
}

// A cause of this video's own lets the next one go; the user's stop holds
// the queue until a job is started again.
void TestQueue::whatTheNextWaitsFor()
{
    QFETCH(QString, firstEnds);
    QFETCH(bool, stoppedByUser);
    QFETCH(bool, nextStarts);
    Rig rig;
    BurbViewModel &vm = rig.start();
    QVERIFY(rig.hold());
    QVERIFY(rig.add("frogA"));
    QTRY_VERIFY(vm.isBusy());
    const int firstRun = rig.controller.tools.calls();
    if (!firstEnds.isEmpty())
        rig.endRun(firstRun, firstEnds);
    QVERIFY(rig.add("frogB"));
    if (stoppedByUser)
        vm.stopDownload();
    QVERIFY(rig.release());
    if (nextStarts) {
        QTRY_COMPARE(rig.stateOf("frogB"), JobState::finished);
        QVERIFY(!rig.overlapped());
        return;
    }
    QTRY_VERIFY(!vm.isBusy());
    QTest::qWait(300);
    QVERIFY(!vm.isBusy());
    QCOMPARE(vm.queue(), QList<QUuid>{*rig.jobOf("frogB")});
    QVERIFY(rig.controller.saved()->queueHeld);
    // Continuing the stopped job lets the queue go on after it.
    vm.resume(*rig.jobOf("frogA"));
    QTRY_COMPARE(rig.stateOf("frogB"), JobState::finished);
    QCOMPARE(rig.stateOf("frogA"), JobState::finished);
    QVERIFY(!rig.controller.saved()->queueHeld);
    QVERIFY(!rig.overlapped());
}

void TestQueue::orderAndRemovalAreSaved()
{
    Rig rig;
    BurbViewModel &vm = rig.start();
    QVERIFY(rig.hold());
    for (const QString id : {"frogA", "frogB", "frogC", "frogD"})
        QVERIFY(rig.add(id));
    const QUuid b = *rig.jobOf("frogB"), c = *rig.jobOf("frogC"), d = *rig.jobOf("frogD");
    vm.moveQueued(d, -1);
    QCOMPARE(vm.queue(), (QList<QUuid>{b, d, c}));
    vm.moveQueued(b, +5); // to the back, no further
    QCOMPARE(vm.queue(), (QList<QUuid>{d, c, b}));
    QCOMPARE(rig.controller.saved()->queue, (QList<QUuid>{d, c, b}));
    vm.unqueue(c);
    QCOMPARE(rig.controller.saved()->queue, (QList<QUuid>{d, b}));
    const DownloadJob *left = nullptr;
    for (const DownloadJob &job : vm.jobs())
        if (job.id == c)
            left = &job;
    QVERIFY(left); // out of the line, still a paused job
    QCOMPARE(left->state, JobState::paused);
    QVERIFY(left->status.kind() != JobStatus::Kind::queued);
    vm.setSelectedJobID(b);
    vm.removeSelected();
    QCOMPARE(rig.controller.saved()->queue, (QList<QUuid>{d}));
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

// The app ends (killed) while the second of three runs: the next start
// resumes it from its partial files and the third follows.
void TestQueue::aRestartGoesOnWithTheQueue()
{
    Rig rig;
    BurbViewModel &vm = rig.start();
    for (const QString id : {"frogA", "frogB", "frogC"}) {
        if (id == QStringLiteral("frogB"))
            QVERIFY(rig.hold()); // B holds once it runs
        QVERIFY(rig.add(id));
        if (id == QStringLiteral("frogA"))
            QTRY_COMPARE(rig.stateOf("frogA"), JobState::finished);
    }
    // A finished; B was started and C lined up behind it.
    QTRY_VERIFY(vm.isBusy());
    QCOMPARE(vm.runningJobID(), rig.jobOf("frogB"));
    QTRY_COMPARE(rig.controller.saved()->queue, QList<QUuid>{*rig.jobOf("frogC")});
    const PersistedData atTheKill = *rig.controller.saved();
    rig.controller.destroy(); // as after a kill, the file is what there is
    rig.controller.save(atTheKill);
    QDir(rig.controller.tools.home() + "/running").removeRecursively(); // its child is gone
    QVERIFY(rig.release());

    BurbViewModel &again = rig.controller.make();
    again.begin();
    QTRY_COMPARE(rig.stateOf("frogC"), JobState::finished);
    QCOMPARE(rig.stateOf("frogB"), JobState::finished);
    QVERIFY(!rig.overlapped());
}

// A list of videos is lined up with one call; what is finished into this
// folder, runs or waits already is left out.
void TestQueue::aListSkipsWhatIsDoneOrLinedUp()
{
    Rig rig;
    BurbViewModel &vm = rig.start();
    QVERIFY(rig.add("frogA"));
    QTRY_COMPARE(rig.stateOf("frogA"), JobState::finished);
    QVERIFY(rig.hold());
    QVERIFY(rig.add("frogB"));
    QTRY_VERIFY(vm.isBusy());
    QVERIFY(rig.add("frogC")); // queued
    QList<std::pair<QString, VideoInfo>> list;
    for (const QString id : {"frogA", "frogB", "frogC", "frogD", "frogE"})
        list.append({"https://www.youtube.com/watch?v=" + id, VideoInfo{id, "Лягушка " + id, "U", {}, {}, {}}});
    QCOMPARE(vm.queueVideos(list), 2);
    QCOMPARE(vm.queue(), (QList<QUuid>{*rig.jobOf("frogC"), *rig.jobOf("frogD"), *rig.jobOf("frogE")}));
    QVERIFY(rig.release());
    QTRY_COMPARE(rig.stateOf("frogE"), JobState::finished);
    QVERIFY(!rig.overlapped());
}

// The acceptance: a stand-in's flat listing of 500 videos is read and lined
// up with one call, behind the download that runs; the file holds all of
// them in the list's order, but for those already finished into this folder.
void TestQueue::aListOf500IsQueuedWithOneCall()
{
    ControllerRig c;
    c.tools.installAll();
    QStringList ids;
    for (int i = 1; i <= 500; ++i)
        ids << QStringLiteral("frog%1").arg(i, 7, 10, QLatin1Char('0'));
    const auto finished = [&](const QString &id, const QString &folder) {
        DownloadJob job = DownloadJob::create(
            "https://youtu.be/" + id, VideoInfo{id, "Готово " + id, "U", {}, {}, {}}, folder, "none", 800000000.0);
        job.state = JobState::finished;
        job.progress = 1.0;
        job.status = JobStatus(JobStatus::Kind::finished);
        return job;
    };
    PersistedData before;
    before.folder = c.defaultFolder();
    before.cookiesBrowser = "none";
    for (const int n : {1, 250, 500})
        before.jobs << finished(ids[n - 1], c.defaultFolder());
    before.jobs << finished(ids[99], c.tempPath() + "/elsewhere"); // another folder's: lined up anew
    c.save(before);
    BurbViewModel &vm = c.make();
    vm.begin();
    QTRY_VERIFY(vm.listLoaded());

    QVERIFY(writeFile(c.tools.home() + "/hold", "1"));
    QVERIFY(writeFile(c.tools.home() + "/list.json", flatListJson("PLfrogs", "Пятьсот лягушек", ids).toUtf8()));
    c.tools.setScenario("if [ -n \"$listing\" ]; then cat \"$base/list.json\"; echo; exit 0; fi\n" + download);
    QVERIFY(analyse(c, "https://youtu.be/running0001", videoJson("running0001")));
    vm.startNewOrResume();
    QTRY_VERIFY(vm.isBusy());

    vm.setUrl("https://www.youtube.com/playlist?list=PLfrogs");
    vm.scheduleAnalysis();
    c.scheduler.advance(0.65);
    QTRY_COMPARE(vm.playlistState().kind, PlaylistState::Kind::found);
    QCOMPARE(vm.playlist()->entries.size(), 500);
    QCOMPARE(vm.queueList(), 497);

    QStringList expected = ids;
    for (const int n : {500, 250, 1})
        expected.removeAt(n - 1);
    const PersistedData saved = *c.saved();
    QHash<QUuid, const DownloadJob *> byID;
    for (const DownloadJob &job : saved.jobs)
        byID.insert(job.id, &job);
    QStringList queued;
    for (const QUuid &id : saved.queue) {
        const DownloadJob *job = byID.value(id);
        QVERIFY(job);
        QCOMPARE(job->state, JobState::paused);
        QCOMPARE(job->status.kind(), JobStatus::Kind::queued);
        QCOMPARE(job->folderPath, c.defaultFolder());
        queued << job->videoID;
    }
    QCOMPARE(queued, expected);
    QCOMPARE(saved.jobs.size(), 4 + 1 + 497);
    QCOMPARE(vm.queue(), saved.queue);
    const DownloadJob *second = byID.value(saved.queue.first());
    QCOMPARE(second->title, "Лягушка «frog0000002» поёт");
    QCOMPARE(second->url, "https://www.youtube.com/watch?v=frog0000002");

    // A second click adds nothing: every one waits already.
    QCOMPARE(vm.queueList(), 0);
    QCOMPARE(c.saved()->queue.size(), 497);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(c.saved()->queue.size(), 497);
}

// A removed video waits half an hour between tries; behind it, the queue
// would wait as long. It goes to the back of the line instead.
void TestQueue::anUnavailableVideoMakesWay()
{
    Rig rig;
    BurbViewModel &vm = rig.start();
    QVERIFY(rig.hold());
    QVERIFY(rig.add("frogA"));
    rig.endRun(rig.controller.tools.calls(),
        "echo 'ERROR: [youtube] frogA: This video has been removed by the uploader'\nexit 1");
    QVERIFY(rig.add("frogB"));
    QVERIFY(rig.release());
    QTRY_COMPARE(rig.stateOf("frogB"), JobState::finished);
    QVERIFY(!rig.overlapped());
    // Back in the line, A is tried again after B (and, come back, finishes).
    QTRY_COMPARE(rig.stateOf("frogA"), JobState::finished);
    QVERIFY(vm.queue().isEmpty());
    QVERIFY(!rig.overlapped());
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
