#include <QtTest>

#include "model/StateStore.h"
#include "Analysed.h"
#include "Files.h"
#include "controller/FolderMaker.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");
const QString loop = untilStopped();

// The 32 arguments that open every download command, in order. Only the folder, the output name
// and the number of fragments vary; the tool paths, cookies and link are added by the test.
QStringList fixedArguments(const QString &folder, const QString &output, int fragments)
{
    return {"--ignore-config", "--no-playlist", "--continue", "--part", "--no-overwrites", "--retries", "infinite",
        "--fragment-retries", "infinite", "--abort-on-unavailable-fragments", "--file-access-retries", "infinite",
        "--extractor-retries", "infinite", "--retry-sleep", "http:exp=1:90", "--retry-sleep", "fragment:exp=1:60",
        "--socket-timeout", "30", "--concurrent-fragments", QString::number(fragments), "--newline", "--no-mtime",
        "--format", "bv*+ba/b", "--merge-output-format", "mkv", "--paths", folder, "--output", output};
}

// Stopping is not immediate, so this waits up to 10 seconds for the process to end. On a timeout
// the macro leaves only this helper: the test is marked as failed, but its caller carries on.
void stopAndWait(BurbViewModel &vm)
{
    vm.stopDownload();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    void nothingWithoutVideoOrValidLink();
    void newJobCommandLine_data();
    void newJobCommandLine();
    void continuesMatchingJob();
    void refusedWhileAnotherRuns();
    void missingTools_data();
    void missingTools();
    void folderCannotBeCreated();
    void failedStartLeavesNoRunningState();
    void progressSavesAtMostEveryFiveSeconds_data();
    void progressSavesAtMostEveryFiveSeconds();
    void keptLines_data();
    void keptLines();
};

void TestLaunch::nothingWithoutVideoOrValidLink()
{
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    vm.setUrl(videoLink);
    vm.startNewOrResume(); // valid videoLink, no video
    QVERIFY(vm.jobs().isEmpty());

    QVERIFY(analyse(rig, videoLink, videoJson("frog1")));
    // The video on show no longer belongs to the link in the field, so starting must do nothing.
    // The single call counted below is the analysis.
    vm.setUrl("https://youtube.com/playlist?list=x"); // edited, not re-analysed
    vm.startNewOrResume();
    QVERIFY(vm.jobs().isEmpty());
    QCOMPARE(rig.tools.calls(), 1);
}

void TestLaunch::newJobCommandLine_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("fragments");
    QTest::newRow("no cookies") << "none"
                                << "Лягушки" << qint64(1000) << "Лягушки [frog1].%(ext)s" << 2;
    QTest::newRow("brave, big") << "brave"
                                 << "Big" << qint64(800) * 1024 * 1024 << "Big [frog1].%(ext)s" << 6;
    // A percent sign in the title must name the file literally.
    QTest::newRow("percent in title") << "none"
                                      << "100% (official) %(id)s" << qint64(1000)
                                      << "100%% (official) %%(id)s [frog1].%(ext)s" << 2;
}

void TestLaunch::newJobCommandLine()
{
    QFETCH(QString, browser);
    QFETCH(QString, title);
    QFETCH(qint64, bytes);
    QFETCH(QString, output);
    QFETCH(int, fragments);
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    vm.setCookiesBrowser(browser);
    QVERIFY(analyse(rig, " " + videoLink + "\n", videoJson("frog1", title, bytes)));
    rig.tools.setScenario(loop);
    QSignalSpy pulse(&vm, &BurbViewModel::kwaPulseChanged);

    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 1);
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.url, videoLink); // trimmed
    QCOMPARE(job.state, JobState::downloading);
    QCOMPARE(job.attempts, 1);
    QCOMPARE(job.status, JobStatus::connecting(1));
    QCOMPARE(vm.selectedJobID(), std::optional(job.id));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::downloading, title));
    QTRY_COMPARE(pulse.size(), 1); // once yt-dlp runs
    QCOMPARE(vm.kwaRepetitions(), 1);
    QVERIFY(QFileInfo(rig.defaultFolder()).isDir()); // created before the start
    QCOMPARE(rig.saved()->jobs.first().state, JobState::downloading);

    QTRY_COMPARE(rig.tools.calls(), 2);
    const QString bin = rig.tools.binDir();
    QStringList expected = fixedArguments(rig.defaultFolder(), output, fragments);
    QCOMPARE(expected.size(), 32);
    expected << "--js-runtimes"
             << "deno:" + bin + "/deno"
             << "--remote-components"
             << "ejs:github"
             << "--ffmpeg-location" << bin;
    if (browser != "none")
        expected << "--cookies-from-browser" << browser;
    expected << "--" << videoLink;
    QCOMPARE(rig.tools.arguments(2), expected);
    stopAndWait(vm);
}

void TestLaunch::continuesMatchingJob()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario(loop);

    vm.startNewOrResume();
    stopAndWait(vm);
    const QUuid first = vm.jobs().first().id;
    vm.setSelectedJobID(std::nullopt);
    vm.startNewOrResume(); // same video and folder, not finished: continue
    QCOMPARE(vm.jobs().size(), 1);
    QCOMPARE(vm.selectedJobID(), std::optional(first));
    QCOMPARE(vm.jobs().first().attempts, 2);
    QCOMPARE(vm.jobs().first().status, JobStatus::connecting(2));
    stopAndWait(vm);

    // Another folder: a new job.
    rig.pickedFolder = rig.tempPath() + "/other";
    vm.chooseFolder();
    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 2);
    QCOMPARE(vm.jobs().last().folderPath, rig.tempPath() + "/other");
    rig.tools.setScenario("exit 0");
    stopAndWait(vm);

    // Once finished, the same video and folder get a new job.
    rig.tools.setScenario("echo '[download] 100% of 1.00MiB'\nwrite_output");
    vm.resume(vm.jobs().last().id);
    QTRY_COMPARE(vm.jobs().last().state, JobState::finished);
    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 3);
    QTRY_VERIFY(!vm.isBusy());
}

void TestLaunch::refusedWhileAnotherRuns()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("exit 3");
    vm.startNewOrResume(); // fails and waits for its retry
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    const int calls = rig.tools.calls();

    QVERIFY(analyse(rig, "https://youtu.be/frog2", videoJson("frog2")));
    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 2);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stopFirst));
    QCOMPARE(vm.jobs().last().state, JobState::paused);
    // The pending retry still fires.
    rig.tools.setScenario(loop);
    rig.scheduler.advance(5);
    QTRY_COMPARE(rig.tools.calls(), calls + 2);
    QCOMPARE(vm.jobs().first().state, JobState::downloading);
    stopAndWait(vm);
}

void TestLaunch::missingTools_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("named");
    QTest::newRow("deno") << QStringList{"deno"} << "deno";
    QTest::newRow("ffmpeg") << QStringList{"ffmpeg"} << "ffmpeg";
    // With several tools missing only one is named: yt-dlp comes before deno, and ffmpeg comes
    // before deno whatever their order in the list.
    QTest::newRow("yt-dlp and deno") << QStringList{"yt-dlp", "deno"} << "yt-dlp";
    QTest::newRow("ffmpeg and deno") << QStringList{"deno", "ffmpeg"} << "ffmpeg";
}

void TestLaunch::missingTools()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, named);
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    for (const QString &tool : missing)
        rig.tools.remove(tool);
    QSignalSpy toolMissing(&vm, &BurbViewModel::jobPausedForMissingTool);
    vm.startNewOrResume();
    QCOMPARE(vm.jobs().size(), 1);
    QCOMPARE(toolMissing.size(), 1);
    QCOMPARE(toolMissing.first().first().toUuid(), vm.jobs().first().id);
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status, JobStatus::withDetail(JobStatus::Kind::toolMissing, named));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::toolMissing, named));
    QCOMPARE(rig.saved()->jobs.first().status, vm.jobs().first().status);
    QVERIFY(!vm.isBusy());
    QCOMPARE(vm.kwaPulse(), 0);
}

void TestLaunch::folderCannotBeCreated()
{
    ControllerRig rig;
    rig.tools.installAll();
    QFile blocker(rig.tempPath() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.pickedFolder = rig.tempPath() + "/file/sub";
    BurbViewModel &vm = rig.make();
    vm.chooseFolder();
    QVERIFY(analyse(rig, videoLink, videoJson("frog1")));
    const Notice noticeBefore = vm.notice();
    vm.startNewOrResume();
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.status, JobStatus::folderUnavailable(int(FolderProblem::Kind::isFile), rig.tempPath() + "/file"));
    QCOMPARE(vm.notice(), noticeBefore);
    QCOMPARE(rig.saved()->jobs.first().status, job.status);
    QVERIFY(!vm.isBusy());
    QCOMPARE(rig.tools.calls(), 1);
}

void TestLaunch::failedStartLeavesNoRunningState()
{
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    QVERIFY(analyse(rig, videoLink, videoJson("frog1", "Кваканье")));
    const QString good = FakeTools::ytdlpScript();
    rig.tools.install("yt-dlp", "#!/nonexistent/interpreter\n");
    vm.startNewOrResume();
    // The start does not wait for the exec; its failure arrives a moment later.
    QTRY_COMPARE(vm.jobs().first().state, JobState::paused);
    const DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.status, JobStatus::launchFailed(int(LaunchFailure::Kind::noInterpreter), {}));
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::downloading, QStringLiteral("Кваканье")));
    QVERIFY(!vm.isBusy());
    QVERIFY(!vm.selectedIsRunning());
    // No croak for a yt-dlp that never ran.
    QTest::qWait(100);
    QCOMPARE(vm.kwaPulse(), 0);
    QCOMPARE(rig.saved()->jobs.first().state, JobState::paused);

    // The button works again at once.
    rig.tools.install("yt-dlp", good);
    rig.tools.setScenario(loop);
    vm.startNewOrResume();
    QVERIFY(vm.isBusy());
    QCOMPARE(vm.jobs().first().attempts, 2);
    QTRY_COMPARE(rig.tools.calls(), 2);
    QTRY_COMPARE(vm.kwaPulse(), 1); // this one runs
    stopAndWait(vm);
}

void TestLaunch::progressSavesAtMostEveryFiveSeconds_data()
{
    QTest::addColumn<int>("history");  // finished jobs in the state file
    QTest::addColumn<double>("quiet"); // seconds after a save with no other
    QTest::addColumn<double>("due");   // seconds after a save when the next is due
    // The two times lie on either side of the five-second limit: at 4 seconds nothing may be
    // saved, at 6 the save is due.
    QTest::newRow("short list") << 0 << 4.0 << 6.0;
    // About 5 MB: rewritten for a progress figure at most every ~80 s.
    QTest::newRow("long list") << 10000 << 60.0 << 120.0;
}

void TestLaunch::progressSavesAtMostEveryFiveSeconds()
{
    QFETCH(int, history);
    QFETCH(double, quiet);
    QFETCH(double, due);
    ControllerRig rig;
    if (history > 0) {
        PersistedData data{{}, rig.defaultFolder(), QStringLiteral("none")};
        for (int i = 0; i < history; ++i) {
            DownloadJob job
                = DownloadJob::create(QStringLiteral("https://youtu.be/%1").arg(i, 11, 10, QLatin1Char('0')),
                    VideoInfo{QString::number(i), QStringLiteral("Лягушка номер %1 поёт в пруду").arg(i),
                        QStringLiteral("U"), std::nullopt, std::nullopt, std::nullopt},
                    rig.defaultFolder(), QStringLiteral("none"), 1);
            job.state = JobState::finished;
            job.progress = 1.0;
            data.jobs.append(job);
        }
        QVERIFY(StateStore::save(data, rig.statePath()).ok());
    }
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo '[download]  10.0% of 1.00MiB'\n"
                          "while [ ! -f \"$base/go1\" ]; do sleep 0.02; done\n"
                          "echo '[download]  20.0% of 1.00MiB'\n"
                          "while [ ! -f \"$base/go2\" ]; do sleep 0.02; done\n"
                          "echo '[download]  30.0% of 1.00MiB'\n"
                          "trap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    auto touch = [&rig](const char *name) {
        QFile file(rig.tools.home() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().last().progress, 0.1);
    QCOMPARE(rig.saved()->jobs.last().progress, 0.1); // the first progress line saves

    rig.scheduler.advance(quiet);
    touch("go1");
    QTRY_COMPARE(vm.jobs().last().progress, 0.2);
    QCOMPARE(vm.jobs().last().status.progress().fraction, 0.2);
    QCOMPARE(rig.saved()->jobs.last().progress, 0.1);

    rig.scheduler.advance(due - quiet);
    touch("go2");
    QTRY_COMPARE(vm.jobs().last().progress, 0.3);
    QCOMPARE(rig.saved()->jobs.last().progress, 0.3);
    stopAndWait(vm);
}

void TestLaunch::keptLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("progress");
    const QString longProgress = "[download]  50.0% " + QString(200, QLatin1Char('p')) + "END";
    const QString longError = "ERROR: " + QString(250, QLatin1Char('e')) + "END";
    QTest::newRow("colour codes stripped") << "\033[0;31mERROR:\033[0m boom \033[1A"
                                           << "failing;fail=other;text=boom" << 0.0;
    // The figures, never yt-dlp's line.
    QTest::newRow("progress as figures") << longProgress << "progress;part=whole;f=0.5" << 0.5;
    QTest::newRow("unknown error, its beginning")
        << longError << "failing;fail=other;text=" + longError.mid(7).left(201) << 0.0;
    QTest::newRow("known error typed") << "ERROR: unable to write data: [Errno 28] No space left on device"
                                       << "failing;fail=noSpace;text=unable to write data: [Errno 28] No space left "
                                          "on device"
                                       << 0.0;
    QTest::newRow("merger") << "[Merger] Merging formats into \"/x.mkv\"" << "merging" << 0.0;
    QTest::newRow("destination not shown") << "[download] Destination: /x.f1.mp4" << "connecting;attempt=1" << 0.0;
    QTest::newRow("other ignored") << "[info] frog1: Downloading 1 format(s)" << "connecting;attempt=1" << 0.0;
}

void TestLaunch::keptLines()
{
    QFETCH(QString, line);
    QFETCH(QString, status);
    QFETCH(double, progress);
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    QFile out(rig.tools.home() + "/line.txt");
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(line.toUtf8() + "\n");
    out.close();
    rig.tools.setScenario("cat \"$base/line.txt\"\necho MARK >&2\ntrap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    QSignalSpy changed(&vm, &BurbViewModel::jobChanged);
    vm.startNewOrResume();
    QTRY_VERIFY(QFileInfo::exists(rig.tools.home() + "/args-2"));
    QTest::qWait(300);
    QCOMPARE(vm.jobs().first().status.raw(), status);
    QCOMPARE(vm.jobs().first().progress, progress);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::downloading, QStringLiteral("Лягушки")));
    QCOMPARE(vm.jobs().first().state, JobState::downloading);
    stopAndWait(vm);
}

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
