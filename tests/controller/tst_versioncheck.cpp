#include <QtTest>

#include "Analysed.h"

using namespace burb;
using namespace burbtest;

namespace {
const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");
using Problem = YtDlpCheck::Problem;

// Counts the version checks in the stand-in's home.
int versionChecks(const FakeTools &tools)
{
    QFile log(tools.home() + "/version-checks");
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
}

void countVersionChecks(FakeTools &tools, const QString &version)
{
    QString script = FakeTools::ytdlpScript();
    script.replace("if [ \"$1\" = \"--version\" ]; then",
        "if [ \"$1\" = \"--version\" ]; then echo x >> \"$base/version-checks\";");
    tools.install("yt-dlp", script);
    tools.install("ffmpeg");
    tools.install("deno");
    tools.setVersion(version);
}
} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void outdatedYtDlpIsNotAskedToAnalyse();
    void outdatedYtDlpPausesTheLaunch();
    void checkedOncePerFile();
    void toldAtStart_data();
    void toldAtStart();
    void rememberedBetweenStarts_data();
    void rememberedBetweenStarts();
    void notice_data();
    void notice();
    void commandLineRefusedIsNotRetried();
};

void TestVersionCheck::outdatedYtDlpIsNotAskedToAnalyse()
{
    ControllerRig rig;
    countVersionChecks(rig.tools, "2023.03.04");
    BurbViewModel &vm = rig.make();
    vm.setUrl(videoLink);
    vm.scheduleAnalysis();
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(vm.analysis().kind, AnalysisState::Kind::ytDlpOutdated);
    QCOMPARE(vm.analysis().detail, QStringLiteral("2023.03.04"));
    QVERIFY(!vm.analyzing());
    QVERIFY(!vm.video());
    QCOMPARE(rig.tools.calls(), 0); // no analysis run
    QCOMPARE(vm.ytDlp().problem, Problem::outdated);
    QCOMPARE(vm.ytDlp().version->text, QStringLiteral("2023.03.04"));
}

void TestVersionCheck::outdatedYtDlpPausesTheLaunch()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink)); // analysed with a good yt-dlp
    BurbViewModel &vm = rig.vm();
    // The user replaces it with an old one; the launch must not retry it for ever.
    QTest::qWait(1100); // a new modification time
    countVersionChecks(rig.tools, "2023.03.04");
    rig.tools.setScenario("echo 'yt-dlp: error: no such option: --remote-components'\nexit 2");
    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().first().state, JobState::paused);
    // The first launch may still have run before the answer came: it then
    // ends as a refused command line, never as a retry.
    QTRY_VERIFY(!vm.isBusy());
    vm.resumeSelected();
    QTRY_COMPARE(vm.jobs().first().status, JobStatus::withDetail(JobStatus::Kind::ytDlpOutdated, "2023.03.04"));
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QVERIFY(!vm.isBusy());
    QCOMPARE(rig.scheduler.pendingCount(), 0);
}

void TestVersionCheck::checkedOncePerFile()
{
    ControllerRig rig;
    countVersionChecks(rig.tools, "2026.08.19");
    BurbViewModel &vm = rig.make();
    for (const char *id : {"frog1", "frog2", "frog3"})
        QVERIFY(analyse(rig, QStringLiteral("https://youtu.be/") + id, videoJson(id)));
    QCOMPARE(versionChecks(rig.tools), 1);
    QTest::qWait(1100);
    countVersionChecks(rig.tools, "2026.09.01"); // replaced: asked again
    QVERIFY(analyse(rig, "https://youtu.be/frog4", videoJson("frog4")));
    QCOMPARE(versionChecks(rig.tools), 2);
    QCOMPARE(vm.video()->id, QStringLiteral("frog4"));
}

void TestVersionCheck::toldAtStart_data()
{
    QTest::addColumn<QString>("version"); // empty: no yt-dlp at all
    QTest::addColumn<Problem>("problem");
    // The rig's clock stands at 2026-05-09.
    QTest::newRow("missing") << "" << Problem::missing;
    QTest::newRow("outdated") << "2023.03.04" << Problem::outdated;
    QTest::newRow("stale") << "2025.12.01" << Problem::stale;
    QTest::newRow("fresh") << "2026.04.01" << Problem::none;
}

// The window's first show checks yt-dlp once: what is wrong with it shows
// before any link is typed.
void TestVersionCheck::toldAtStart()
{
    QFETCH(QString, version);
    QFETCH(Problem, problem);
    ControllerRig rig;
    if (!version.isEmpty())
        countVersionChecks(rig.tools, version);
    BurbViewModel &vm = rig.make();
    QCOMPARE(vm.ytDlp().problem, Problem::none); // nothing known before the start
    vm.begin();
    QTRY_COMPARE(vm.ytDlp().problem, problem);
    if (problem == Problem::none) {
        QTest::qWait(200);
        QCOMPARE(vm.ytDlp().problem, Problem::none);
    } else if (problem != Problem::missing) {
        QCOMPARE(vm.ytDlp().version->text, version);
    }
    QCOMPARE(versionChecks(rig.tools), version.isEmpty() ? 0 : 1);
    QCOMPARE(rig.tools.calls(), 0); // no analysis ran
    QVERIFY(vm.url().isEmpty());
}

void TestVersionCheck::rememberedBetweenStarts_data()
{
    QTest::addColumn<QString>("change"); // between the two starts
    QTest::addColumn<int>("checks");     // version checks over both starts
    QTest::newRow("nothing") << "" << 1;
    QTest::newRow("yt-dlp replaced") << "replace" << 2;
    QTest::newRow("memory damaged") << "garbage" << 2;
    QTest::newRow("memory gone") << "remove" << 2;
}

// A start need not ask an unchanged yt-dlp again: the answer is kept beside
// the state file, and anything doubtful about it means asking again.
void TestVersionCheck::rememberedBetweenStarts()
{
    QFETCH(QString, change);
    QFETCH(int, checks);
    ControllerRig rig;
    rig.versionMemoryPath = rig.tempPath() + "/ytdlp-version.json";
    countVersionChecks(rig.tools, "2026.08.19");
    rig.make();
    QVERIFY(analyse(rig, "https://youtu.be/frog1", videoJson("frog1")));
    QTRY_VERIFY(QFileInfo::exists(rig.versionMemoryPath));
    QCOMPARE(versionChecks(rig.tools), 1);

    if (change == u"replace") {
        QTest::qWait(1100); // a new modification time
        countVersionChecks(rig.tools, "2026.09.01");
    } else if (change == u"garbage") {
        QFile file(rig.versionMemoryPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"files\": [{\"path\": 7}, \"x\"]}\n\x01");
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(rig.versionMemoryPath));
    }
    BurbViewModel &vm = rig.make(); // the next start
    QVERIFY(analyse(rig, "https://youtu.be/frog2", videoJson("frog2")));
    QCOMPARE(vm.video()->id, QStringLiteral("frog2"));
    QTRY_COMPARE(versionChecks(rig.tools), checks);
    QTest::qWait(200);
    QCOMPARE(versionChecks(rig.tools), checks);
}

void TestVersionCheck::notice_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<Problem>("problem");
    // The rig's clock stands at 2026-05-09.
    QTest::newRow("fresh") << "2026.04.01" << Problem::none;
    QTest::newRow("stale") << "2025.12.01" << Problem::stale;
    QTest::newRow("outdated") << "2023.03.04" << Problem::outdated;
    QTest::newRow("unreadable") << "frog" << Problem::none;
}

void TestVersionCheck::notice()
{
    QFETCH(QString, version);
    QFETCH(Problem, problem);
    ControllerRig rig;
    countVersionChecks(rig.tools, version);
    BurbViewModel &vm = rig.make();
    QSignalSpy changed(&vm, &BurbViewModel::ytDlpChanged);
    vm.setUrl(videoLink);
    vm.scheduleAnalysis();
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(versionChecks(rig.tools), 1);
    QTRY_VERIFY(!vm.analyzing());
    QCOMPARE(vm.ytDlp().problem, problem);
    QCOMPARE(changed.size(), problem == Problem::none ? 0 : 1);
}

// An old yt-dlp refuses an option with exit status 2: retrying cannot help.
void TestVersionCheck::commandLineRefusedIsNotRetried()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo 'Usage: yt-dlp [OPTIONS] URL [URL...]'\n"
                          "echo 'yt-dlp: error: no such option: --remote-components'\nexit 2");
    vm.startNewOrResume();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::commandRefused);
    QCOMPARE(vm.jobs().first().status.failure().option, QStringLiteral("--remote-components"));
    QCOMPARE(rig.scheduler.pendingCount(), 0);
    QCOMPARE(vm.notice().kind, Notice::Kind::failure);
    QCOMPARE(vm.notice().failure->kind, YtDlpFailure::Kind::usage);

    // Exit 2 without such a line is an ordinary failure, retried as ever.
    rig.tools.setScenario("exit 2");
    vm.resumeSelected();
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    vm.stopDownload();
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
