#include <QtTest>

#include "model/SavedJobCheck.h"

#include "Analysed.h"
#include "FakeTools.h"
#include "Files.h"
#include "model/StateStore.h"

#include <csignal>

using namespace burb;
using namespace burbtest;

namespace {

const QString loopUntilStopped = untilStopped(QStringLiteral("[download]  10.0% of 1.00MiB"));

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStart();
    void lastJobFinished();
    void oneDownloading();
    void resumeWaitsForTheListReadInTheBackground();
    void listReadInTheBackgroundWaitsForBegin();
    void actingBeforeTheListIsIn();
    void twoActive();
    void shutdownKeepsActiveJob();
    void saveFailureStaysUntilASaveSucceeds();
    void failedSaveIsTriedAgain();
    void leftoversOfAKilledRunEndedBeforeResume();
    void derivedValuesAnnounced();
    void folderAndCookiesPersist();
    void heldBackAfterCrashesAtResume();
    void folderOnADiskNotMountedIsWaitedFor();
    void savedJobsThatMustNotRun_data();
    void savedJobsThatMustNotRun();
};

void TestStartup::firstStart()
{
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    QVERIFY(vm.jobs().isEmpty());
    QVERIFY(!vm.selectedJobID());
    QCOMPARE(vm.folderPath(), rig.defaultFolder());
    QCOMPARE(vm.cookiesBrowser(), QStringLiteral("none"));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::ready));
    QCOMPARE(vm.analysis().kind, AnalysisState::Kind::invitation);
    QCOMPARE(vm.kwaPulse(), 0);
    QCOMPARE(vm.kwaRepetitions(), 1);
    vm.begin();
    QCOMPARE(rig.tools.calls(), 0);
    QVERIFY(!vm.isBusy());
    QVERIFY(!QFileInfo::exists(rig.statePath()));
}

void TestStartup::lastJobFinished()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::paused, folder, 1);
    const DownloadJob b = makeJob("b", JobState::finished, folder, 2);
    rig.save({{a, b}, "/chosen", "chrome"});
    BurbViewModel &vm = rig.make();
    QCOMPARE(vm.selectedJobID(), std::optional(b.id));
    QCOMPARE(vm.folderPath(), QStringLiteral("/chosen"));
    QCOMPARE(vm.cookiesBrowser(), QStringLiteral("chrome"));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::ready));
    vm.begin();
    QCOMPARE(rig.tools.calls(), 0);
}

// The window shows before a long list is read; the resume the window asks
// for at once waits for the list and then starts by itself.
void TestStartup::resumeWaitsForTheListReadInTheBackground()
{
    ControllerRig rig;
    // In this mode make() returns with an empty list, so the test must wait for the jobs instead
    // of reading them at once.
    rig.stateFileThreading = StateWriter::Mode::background;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::downloading, folder, 1);
    const DownloadJob b = makeJob("b", JobState::paused, folder, 2);
    rig.save({{a, b}, folder, "none"});
    BurbViewModel &vm = rig.make();
    // Attached before begin(), so that the signal for the arriving list cannot be missed.
    QSignalSpy listed(&vm, &BurbViewModel::jobsChanged);
    QVERIFY(vm.jobs().isEmpty()); // not read yet
    vm.begin();

    QTRY_COMPARE(vm.jobs().size(), 2);
    QVERIFY(!listed.isEmpty());
    QCOMPARE(vm.folderPath(), folder);
    QTRY_COMPARE(rig.tools.calls(), 1);
    // Runs are numbered from 1, and the link is the last argument of a run. Job a was saved as
    // downloading, so it is resumed although b is later in the list.
    QCOMPARE(rig.tools.arguments(1).last(), a.url);
    QVERIFY(vm.selectedIsRunning());
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    vm.shutdown();
    const auto saved = rig.saved();
    QVERIFY(saved);
    QCOMPARE(saved->jobs.size(), 2);
    // stopDownload() had paused the job before shutdown(), so the file says paused. Without that
    // stop it would stay downloading, as shutdownKeepsActiveJob() shows.
    QCOMPARE(saved->jobs.at(0).state, JobState::paused);
}

// Acting before the list is in: nothing starts, the wait is told, and the
// video asked for joins its saved job, which resumes once, from its partial files.
void TestStartup::actingBeforeTheListIsIn()
{
    ControllerRig rig;
    rig.stateFileThreading = StateWriter::Mode::background;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob x = makeJob("frog1", JobState::downloading, folder, 1);
    rig.save({{x}, folder, "none"});
    BurbViewModel &vm = rig.make();
    QVERIFY(!vm.listLoaded());
    // The link of the interrupted job, found before the list is read.
    QVERIFY(analyse(rig, "https://youtu.be/frog1", videoJson("frog1")));
    QVERIFY(!vm.canDownload());
    QVERIFY(!vm.canContinue());
    vm.startNewOrResume(); // a click that came too early does nothing
    QVERIFY(vm.jobs().isEmpty());
    QVERIFY(!vm.isBusy());
    rig.scheduler.advance(BurbViewModel::loadingWordAfter);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::loadingList));

    vm.begin(); // the list comes in, and with it the start-up resume
    QTRY_VERIFY(vm.isBusy());
    QCOMPARE(vm.jobs().size(), 1);
    QCOMPARE(vm.jobs().first().id, x.id);
    QVERIFY(vm.selectedIsRunning());
    QVERIFY(!vm.canDownload()); // busy: a second click cannot start a second child
    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 1);
    QTRY_COMPARE(rig.tools.calls(), 2); // the analysis and the one download
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    vm.shutdown();
}

// The window paints before a long list is read: the read waits for begin(),
// and a quit before that still keeps every saved job.
void TestStartup::listReadInTheBackgroundWaitsForBegin()
{
    // The first pass goes on to begin(); the second quits while the list is still unread.
    for (const bool quitFirst : {false, true}) {
        ControllerRig rig;
        rig.stateFileThreading = StateWriter::Mode::background;
        rig.tools.installAll();
        rig.tools.setScenario(loopUntilStopped);
        const QString folder = rig.tempPath() + "/out";
        const DownloadJob a = makeJob("a", JobState::downloading, folder, 1);
        const DownloadJob b = makeJob("b", JobState::paused, folder, 2);
        rig.save({{a, b}, folder, "none"});
        BurbViewModel &vm = rig.make();
        QTest::qWait(300); // long enough to read two jobs many times over
        QVERIFY(vm.jobs().isEmpty());
        QCOMPARE(rig.tools.calls(), 0);
        if (quitFirst) {
            // The list in memory is still empty here. Writing it out as it stands would wipe both
            // saved jobs.
            vm.shutdown();
            const auto saved = rig.saved();
            QVERIFY(saved);
            QCOMPARE(saved->jobs.size(), 2);
            continue;
        }
        vm.begin(); // the read starts now, and the resume follows it
        QTRY_COMPARE(vm.jobs().size(), 2);
        QTRY_COMPARE(rig.tools.calls(), 1);
        vm.stopDownload();
        QTRY_VERIFY(!vm.isBusy());
        vm.shutdown();
    }
}

void TestStartup::oneDownloading()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    DownloadJob a = makeJob("a", JobState::downloading, folder, 1);
    a.attempts = 2;
    const DownloadJob b = makeJob("b", JobState::paused, folder, 2);
    rig.save({{a, b}, folder, "none"});
    BurbViewModel &vm = rig.make();

    QCOMPARE(vm.jobs().at(0).state, JobState::paused);
    QCOMPARE(vm.jobs().at(0).status.kind(), JobStatus::Kind::interrupted);
    QCOMPARE(vm.selectedJobID(), std::optional(a.id));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::interruptedFound));
    // The marking waits for the next save.
    QCOMPARE(rig.saved()->jobs.at(0).state, JobState::downloading);

    vm.begin();
    QTRY_COMPARE(rig.tools.calls(), 1);
    QCOMPARE(vm.jobs().at(0).state, JobState::downloading);
    QCOMPARE(vm.jobs().at(0).attempts, 3);
    QVERIFY(vm.selectedIsRunning());
    QCOMPARE(vm.kwaPulse(), 1);
    QCOMPARE(rig.tools.arguments(1).last(), a.url);

    vm.begin(); // acts only once
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(rig.tools.calls(), 1);
}

void TestStartup::twoActive()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::downloading, folder, 1);
    const DownloadJob b = makeJob("b", JobState::finished, folder, 2);
    const DownloadJob c = makeJob("c", JobState::retrying, folder, 3);
    const DownloadJob d = makeJob("d", JobState::paused, folder, 4);
    rig.save({{a, b, c, d}, folder, "none"});
    BurbViewModel &vm = rig.make();
    QCOMPARE(vm.jobs().at(0).state, JobState::paused);
    QCOMPARE(vm.jobs().at(2).state, JobState::paused);
    QCOMPARE(vm.jobs().at(2).status.kind(), JobStatus::Kind::interrupted);
    QCOMPARE(vm.jobs().at(3).status.kind(), JobStatus::Kind::waiting);
    QCOMPARE(vm.selectedJobID(), std::optional(c.id));

    vm.begin();
    QTRY_COMPARE(rig.tools.calls(), 1);
    QCOMPARE(rig.tools.arguments(1).last(), c.url);
    QCOMPARE(vm.jobs().at(0).state, JobState::paused);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

void TestStartup::shutdownKeepsActiveJob()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::downloading, folder, 1);
    rig.save({{a}, folder, "none"});
    {
        BurbViewModel &vm = rig.make();
        vm.begin();
        QTRY_COMPARE(rig.tools.calls(), 1);
        QTRY_COMPARE(vm.jobs().at(0).status.kind(), JobStatus::Kind::progress);
        QCOMPARE(vm.jobs().at(0).status.progress().fraction, 0.1);
        vm.shutdown();
        QCOMPARE(rig.saved()->jobs.at(0).state, JobState::downloading);
        // The child's exit arrives and changes nothing.
        QTest::qWait(600);
        QCOMPARE(vm.jobs().at(0).state, JobState::downloading);
        QVERIFY(vm.isBusy());
        QCOMPARE(rig.saved()->jobs.at(0).state, JobState::downloading);
    }
    BurbViewModel &next = rig.make();
    QCOMPARE(next.notice(), Notice::of(Notice::Kind::interruptedFound));
    next.begin();
    QTRY_COMPARE(rig.tools.calls(), 2);
    next.stopDownload();
    QTRY_VERIFY(!next.isBusy());
}

// A failed save stays in view through whatever the download does next, until
// a save succeeds again.
// A failed save is tried again by itself: the folder writable again, the
// file catches up with no other change, and the word goes.
void TestStartup::failedSaveIsTriedAgain()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QString folder = rig.tempPath() + "/out";
    rig.save({{makeJob("a", JobState::paused, folder, 1)}, folder, "none"});
    BurbViewModel &vm = rig.make();
    const QString stateFolder = QFileInfo(rig.statePath()).absolutePath();
    QVERIFY(QDir(stateFolder).removeRecursively());
    QFile blocker(stateFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    vm.setCookiesBrowser("brave");
    QCOMPARE(vm.notice().kind, Notice::Kind::saveFailed);
    rig.scheduler.advance(JobStore::saveRetryFirst); // still blocked: tried, and a longer pause follows
    QCOMPARE(vm.notice().kind, Notice::Kind::saveFailed);
    QVERIFY(QFile::remove(stateFolder));
    rig.scheduler.advance(2 * JobStore::saveRetryFirst);
    QTRY_COMPARE(vm.notice().kind, Notice::Kind::ready);
    QCOMPARE(rig.saved()->cookiesBrowser, QStringLiteral("brave"));
    QCOMPARE(rig.scheduler.pendingCount(), 0);
}

void TestStartup::saveFailureStaysUntilASaveSucceeds()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::paused, folder, 1);
    rig.save({{a}, folder, "none"});
    BurbViewModel &vm = rig.make();
    // A file where the state folder should be: saving cannot write there.
    const QString stateFolder = QFileInfo(rig.statePath()).absolutePath();
    QVERIFY(QDir(stateFolder).removeRecursively());
    QFile blocker(stateFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failedToSave = [&vm] { return vm.notice().kind == Notice::Kind::saveFailed && !vm.notice().detail.isEmpty(); };

    vm.setCookiesBrowser("brave");
    QVERIFY(failedToSave());
    QCOMPARE(vm.cookiesBrowser(), QStringLiteral("brave"));

    rig.tools.setScenario("exit 1");
    vm.resume(a.id); // the launch and its failure both try to save
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    QVERIFY(failedToSave());
    rig.scheduler.advance(5);
    QTRY_COMPARE(vm.jobs().first().attempts, 2);
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    QVERIFY(failedToSave());

    QVERIFY(QFile::remove(stateFolder));
    vm.stopDownload(); // saves, and this time it works
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::paused));
    QCOMPARE(rig.saved()->jobs.first().state, JobState::paused);
    QCOMPARE(rig.saved()->cookiesBrowser, QStringLiteral("brave"));
}

// Tells whether a process still runs, from its state letter in /proc. A missing entry means it is
// gone. A zombie, state Z, also counts as dead: it has ended and only waits for its parent to
// collect it.
bool aliveProcess(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // search goes from the end. In "42 (sleep) S 1" the last parenthesis is at 9 and the state
    // letter at 11, which is close + 2.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// The app was killed while yt-dlp had ffmpeg merging: yt-dlp died with the
// app, ffmpeg did not. The next start ends it before the job resumes.
void TestStartup::leftoversOfAKilledRunEndedBeforeResume()
{
    ControllerRig rig;
    rig.tools.installAll();
    // The scenario for run 1 only. The exec makes the background process the sleep itself, so $!
    // is the pid that must later disappear, while $$ is the script's own shell, standing for
    // yt-dlp.
    rig.tools.setScenario(1,
        "(exec sleep 120) &\necho $! > \"$base/merger\"\necho \"$$\" > \"$base/leader\"\n"
        "while :; do sleep 0.05; done");
    // The resumed run writes its file and succeeds, so the job can reach finished.
    rig.tools.setScenario(2, "write_output\nexit 0");
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::paused, folder, 1);
    rig.save({{a}, folder, "none"});
    // Gives 0 while the file is missing or still empty, which lets the QTRY below poll until the
    // script has written both pids.
    auto readPid = [&rig](const char *name) {
        QFile file(rig.tools.home() + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    };
    {
        BurbViewModel &vm = rig.make();
        vm.resume(a.id);
        // Both pids must be above 0 before going on: kill() with pid 0 would signal the test's own
        // process group.
        QTRY_VERIFY(readPid("merger") > 0 && readPid("leader") > 0);
    }
    const qint64 merger = readPid("merger");
    const qint64 leader = readPid("leader");
    // This file exists while the run is on and outlives the kill. It must be gone again once the
    // next start has ended the leftover process.
    QVERIFY(QFileInfo::exists(rig.childGroupPath()));
    // The kill: the controller is gone without a shutdown, and its yt-dlp with it.
    rig.destroy();
    ::kill(pid_t(leader), SIGKILL);
    QTest::qWait(200);
    // Proves that the merger outlived its parent; otherwise its end further down would show
    // nothing about the next start.
    QVERIFY(aliveProcess(merger));

    BurbViewModel &next = rig.make();
    // make() alone sets this off, before begin() can launch a second run beside the old process.
    QTRY_VERIFY_WITH_TIMEOUT(!aliveProcess(merger), 5000);
    QVERIFY(!QFileInfo::exists(rig.childGroupPath()));
    // No resume() is needed: the launch had saved the job as active, so begin() takes it for an
    // interrupted one.
    next.begin();
    QTRY_VERIFY(!next.isBusy());
    QCOMPARE(next.jobs().first().state, JobState::finished);
}

// Checks that each derived value is announced when it changes, and that isBusy and
// selectedIsRunning are announced once per change, without repeats.
void TestStartup::derivedValuesAnnounced()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(loopUntilStopped);
    const QString folder = rig.tempPath() + "/out";
    const DownloadJob a = makeJob("a", JobState::paused, folder, 1);
    const DownloadJob b = makeJob("b", JobState::paused, folder, 2);
    rig.save({{a, b}, folder, "none"});
    BurbViewModel &vm = rig.make();
    // The spies are attached after make(), so signals sent while loading are not counted.
    QSignalSpy busy(&vm, &BurbViewModel::isBusyChanged);
    QSignalSpy selectedRunning(&vm, &BurbViewModel::selectedIsRunningChanged);
    QSignalSpy selected(&vm, &BurbViewModel::selectedJobChanged);
    QSignalSpy oneJob(&vm, &BurbViewModel::jobChanged);

    vm.resume(a.id);
    QVERIFY(vm.isBusy());
    QVERIFY(vm.selectedIsRunning());
    QCOMPARE(busy.size(), 1);
    QCOMPARE(selectedRunning.size(), 1);
    QVERIFY(selected.size() >= 1);
    QVERIFY(!oneJob.isEmpty());
    QCOMPARE(oneJob.last().at(0).value<QUuid>(), a.id);

    // Job a keeps running while b is selected. Only selectedIsRunning changes, so a view has to be
    // told even though no job did anything.
    vm.setSelectedJobID(b.id);
    QVERIFY(vm.isBusy());
    QVERIFY(!vm.selectedIsRunning());
    QCOMPARE(selectedRunning.size(), 2);
    QCOMPARE(vm.selectedJob()->id, b.id);

    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    // One signal for the start and one for the end; the change of selection in between added none.
    QCOMPARE(busy.size(), 2);
}

void TestStartup::folderAndCookiesPersist()
{
    ControllerRig rig;
    BurbViewModel &vm = rig.make();
    // An empty answer stands for a picker that the user cancelled.
    rig.pickedFolder = std::nullopt;
    vm.chooseFolder();
    // The picker opens at the folder in use, here still the default.
    QCOMPARE(rig.pickerStartFolders, QStringList{rig.defaultFolder()});
    QCOMPARE(vm.folderPath(), rig.defaultFolder());
    QVERIFY(!QFileInfo::exists(rig.statePath())); // a cancelled picker saves nothing

    rig.pickedFolder = QStringLiteral("/media/frogs");
    vm.chooseFolder();
    QCOMPARE(vm.folderPath(), QStringLiteral("/media/frogs"));
    QVERIFY(!QFileInfo::exists("/media/frogs")); // neither tested nor created
    vm.setCookiesBrowser("firefox");
    // There is no shutdown() before this, so the folder and the browser must have been saved when
    // they were set.
    rig.destroy();
    BurbViewModel &again = rig.make();
    QCOMPARE(again.folderPath(), QStringLiteral("/media/frogs"));
    QCOMPARE(again.cookiesBrowser(), QStringLiteral("firefox"));

    again.revealFolder();
    QCOMPARE(rig.openedFolders, QStringList{"/media/frogs"});
}

// After the app crashed again and again while resuming at start, the job
// waits for the user; otherwise the resume is announced (to arm the guard).
void TestStartup::heldBackAfterCrashesAtResume()
{
    using Kind = JobStatus::Kind;
    for (const std::optional<Kind> hold :
        {std::optional<Kind>(), std::optional(Kind::crashedAtResume), std::optional(Kind::maybeNotAlone)}) {
        const bool allowed = !hold;
        ControllerRig rig;
        rig.tools.installAll();
        rig.tools.setScenario(loopUntilStopped);
        const DownloadJob job = makeJob("frog1", JobState::downloading, rig.defaultFolder(), 1.0);
        rig.save({{job}, rig.defaultFolder(), "none"});
        BurbDependencies deps = rig.dependencies();
        deps.holdStartupResume = hold;
        BurbViewModel vm(deps);
        QSignalSpy begun(&vm, &BurbViewModel::startupResumeBegun);
        vm.begin();
        QCOMPARE(begun.size(), allowed ? 1 : 0);
        QCOMPARE(vm.isBusy(), allowed);
        if (allowed) {
            vm.stopDownload();
            QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
            continue;
        }
        QCOMPARE(rig.tools.calls(), 0);
        const DownloadJob held = vm.jobs().first();
        QCOMPARE(held.state, JobState::paused);
        QCOMPARE(held.status.kind(), *hold);
        QCOMPARE(rig.saved()->jobs.first().status.kind(), *hold);
        vm.setSelectedJobID(job.id);
        QVERIFY(vm.canContinue());
    }
}

// The start-up resume of a job whose folder is gone with its parent (a disk
// not mounted): nothing is created on the system disk, nothing runs, and the
// job goes on by itself once the folder is back.
void TestStartup::folderOnADiskNotMountedIsWaitedFor()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario("write_output\nexit 0");
    const QString disk = rig.tempPath() + "/media/stick";
    const QString folder = disk + "/Видео";
    DownloadJob job = makeJob("frog1", JobState::downloading, folder, 1.0);
    job.attempts = 1;
    rig.save({{job}, rig.defaultFolder(), "none"});
    BurbViewModel &vm = rig.make();
    vm.begin();
    QCOMPARE(vm.session().phase(), DownloadSession::Phase::waitingForFolder);
    QVERIFY(!QFileInfo::exists(disk));
    QCOMPARE(rig.tools.calls(), 0);
    QCOMPARE(vm.jobs().first().status, JobStatus::withDetail(JobStatus::Kind::waitingForFolder, folder));
    rig.scheduler.advance(DiskWait::lookSeconds);
    QVERIFY(!QFileInfo::exists(disk));

    QVERIFY(QDir().mkpath(folder)); // the stick is back
    rig.scheduler.advance(DiskWait::lookSeconds);
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::finished);
    QCOMPARE(rig.tools.calls(), 1);
}

void TestStartup::savedJobsThatMustNotRun_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("outputBase");
    QTest::addColumn<int>("problem");
    QTest::newRow("file outside the folder") << "https://youtu.be/frog1"
                                             << "../../escape"
                                             << int(SavedJobCheck::Problem::nameLeavesFolder);
    QTest::newRow("into a subfolder") << "https://youtu.be/frog1"
                                      << "sub/name [frog1]"
                                      << int(SavedJobCheck::Problem::nameLeavesFolder);
    QTest::newRow("dot-dot") << "https://youtu.be/frog1"
                             << ".."
                             << int(SavedJobCheck::Problem::nameLeavesFolder);
    QTest::newRow("empty name") << "https://youtu.be/frog1"
                                << ""
                                << int(SavedJobCheck::Problem::nameLeavesFolder);
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "x [frog1]"
                                << int(SavedJobCheck::Problem::notAVideoLink);
    QTest::newRow("another site") << "https://example.com/watch?v=frog1"
                                  << "x [frog1]"
                                  << int(SavedJobCheck::Problem::notAVideoLink);
    QTest::newRow("an option") << "--exec=touch /tmp/owned"
                               << "x [frog1]"
                               << int(SavedJobCheck::Problem::notAVideoLink);
}

// A state file edited or damaged by hand: the job stays in the list, paused
// with the reason, and neither the start-up resume nor the user runs it.
void TestStartup::savedJobsThatMustNotRun()
{
    QFETCH(QString, url);
    QFETCH(QString, outputBase);
    QFETCH(int, problem);
    ControllerRig rig;
    rig.tools.installAll();
    DownloadJob job = makeJob("frog1", JobState::downloading, rig.defaultFolder(), 1.0);
    job.url = url;
    job.outputBase = outputBase;
    rig.save({{job}, rig.defaultFolder(), "none"});

    BurbViewModel &vm = rig.make();
    QCOMPARE(vm.jobs().size(), 1);
    const DownloadJob loaded = vm.jobs().first();
    QCOMPARE(loaded.state, JobState::paused);
    QCOMPARE(loaded.status.kind(), JobStatus::Kind::badRecord);
    QCOMPARE(loaded.status.number(), problem);
    vm.begin();
    vm.resume(job.id);
    vm.setSelectedJobID(job.id);
    vm.resumeSelected();
    QVERIFY(!vm.isBusy());
    QCOMPARE(rig.tools.calls(), 0);
    QCOMPARE(vm.jobs().first().url, url); // kept as it was
}

// Runs under a QCoreApplication: the QTRY waits and child processes get their event loop, and no
// display is needed.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
