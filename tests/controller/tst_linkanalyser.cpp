#include <QtTest>

#include "FakeTools.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");

using Kind = AnalysisState::Kind;
using Failure = YtDlpFailure::Kind;

// Both calls are needed to imitate typing: setting the URL alone requests no analysis, as
// cookiesChangeReanalyses shows.
void type(BurbViewModel &vm, const QString &text)
{
    vm.setUrl(text);
    vm.scheduleAnalysis();
}

} // namespace

class TestLinkAnalyser : public QObject {
    Q_OBJECT
private slots:
    void messagesBeforeRunning_data();
    void messagesBeforeRunning();
    void typingRunsOnceAfterPause();
    void argumentsAndCookies_data();
    void argumentsAndCookies();
    void outcomes_data();
    void outcomes();
    void missingYtDlp();
    void failedStart();
    void newerRequestWins();
    void clearingStopsRunning();
    void cookiesChangeReanalyses();
};

void TestLinkAnalyser::messagesBeforeRunning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("state");
    QTest::addColumn<bool>("scheduled");
    QTest::newRow("empty") << "   " << Kind::invitation << false;
    QTest::newRow("not a video") << "https://youtube.com/@frogs" << Kind::awaitingLink << false;
    QTest::newRow("valid") << " " + videoLink + "\n" << Kind::preparing << true;
    QTest::newRow("a link pasted onto the link") << videoLink + videoLink << Kind::awaitingLink << false;
}

void TestLinkAnalyser::messagesBeforeRunning()
{
    QFETCH(QString, text);
    QFETCH(Kind, state);
    QFETCH(bool, scheduled);
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    type(vm, text);
    QCOMPARE(vm.analysis().kind, state);
    QVERIFY(!vm.analyzing());
    QVERIFY(!vm.video());
    QCOMPARE(rig.scheduler.requestedDelays(), scheduled ? QList<double>{0.65} : QList<double>{});
}

void TestLinkAnalyser::typingRunsOnceAfterPause()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario("echo '" + videoJson("frog1") + "'");
    BurbViewModel &vm = rig.make();
    for (int i = 1; i <= videoLink.size(); ++i) {
        type(vm, videoLink.left(i));
        rig.scheduler.advance(0.2);
    }
    QCOMPARE(rig.tools.calls(), 0);
    rig.scheduler.advance(0.44);
    QCOMPARE(vm.analysis().kind, Kind::preparing);
    rig.scheduler.advance(0.01);
    QVERIFY(vm.analyzing());
    QCOMPARE(vm.analysis().kind, Kind::reading);
    QTRY_VERIFY(vm.video().has_value());
    QCOMPARE(rig.tools.calls(), 1);
    QCOMPARE(vm.video()->id, QStringLiteral("frog1"));
    QCOMPARE(vm.analysis().kind, Kind::found);
    QVERIFY(!vm.analyzing());
    QVERIFY(!QFileInfo::exists(rig.statePath())); // an analysis saves nothing
    QCOMPARE(vm.kwaPulse(), 0);
}

void TestLinkAnalyser::argumentsAndCookies_data()
{
    QTest::addColumn<QString>("browser");
    QTest::newRow("none") << "none";
    QTest::newRow("chrome") << "chrome";
}

void TestLinkAnalyser::argumentsAndCookies()
{
    QFETCH(QString, browser);
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    vm.setCookiesBrowser(browser);
    type(vm, "\t " + videoLink + " \n");
    rig.scheduler.advance(0.65);
    // Waits for the run to be counted and then to finish before its recorded arguments are read.
    QTRY_COMPARE(rig.tools.calls(), 1);
    QTRY_VERIFY(!vm.analyzing());

    // The comparison is exact, so order matters as well as content. The deno and ffmpeg paths must
    // point into the rig's own tool folder.
    QStringList expected{"--ignore-config", "--no-playlist", "--dump-single-json", "--skip-download", "--no-warnings",
        "--format", "bv*+ba/b", "--js-runtimes", "deno:" + rig.tools.binDir() + "/deno", "--remote-components",
        "ejs:github", "--ffmpeg-location", rig.tools.binDir()};
    // "none" is a setting of the program, not a browser to pass on: it must add no option at all.
    if (browser != "none")
        expected << "--cookies-from-browser" << browser;
    // "--" ends the options, so the link is read as a positional argument whatever it begins with.
    // The link arrives without the whitespace typed around it.
    expected << "--" << videoLink;
    QCOMPARE(rig.tools.arguments(1), expected);
}

void TestLinkAnalyser::outcomes_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<Kind>("state");
    // The failure the analysis keeps; none: nothing yt-dlp said is worth showing.
    QTest::addColumn<std::optional<Failure>>("failure");
    QTest::addColumn<QString>("failureText");

    const std::optional<Failure> none;
    const QString longError = "ERROR: " + QString(250, QLatin1Char('x')) + "END";
    QTest::newRow("warning before json") << "echo 'WARNING: slow'\necho '" + videoJson("a") + "'" << Kind::found
                                         << none << QString();
    QTest::newRow("json split over lines") << "echo '{\"id\":'\necho '\"a\"}'" << Kind::found << none << QString();
    QTest::newRow("error then null") << "echo 'ERROR: [youtube] frog1: Video unavailable' >&2\necho null\nexit 1"
                                     << Kind::failed << std::optional(Failure::unavailable)
                                     << "[youtube] frog1: Video unavailable";
    QTest::newRow("long error kept whole") << "echo '" + longError + "'\nexit 1" << Kind::failed
                                           << std::optional(Failure::other) << longError.mid(7);
    QTest::newRow("silent success") << "exit 0" << Kind::failed << none << QString();
    // Not an error line: the user is not shown yt-dlp's chatter.
    QTest::newRow("json without id, plain line")
        << "echo 'note'\necho '{\"title\":\"x\"}'" << Kind::failed << none << QString();
    QTest::newRow("json without id, nothing else") << "echo '{\"title\":\"x\"}'" << Kind::failed << none << QString();
    QTest::newRow("good json but failure status") << "echo 'ERROR: late'\necho '" + videoJson("a") + "'\nexit 1"
                                                  << Kind::failed << std::optional(Failure::other) << "late";
    QTest::newRow("killed by a signal") << "kill -9 $$" << Kind::failed << none << QString();
}

void TestLinkAnalyser::outcomes()
{
    QFETCH(QString, scenario);
    QFETCH(Kind, state);
    QFETCH(std::optional<Failure>, failure);
    QFETCH(QString, failureText);
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(scenario);
    BurbViewModel &vm = rig.make();
    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QVERIFY(vm.analyzing());
    QTRY_VERIFY(!vm.analyzing());
    QCOMPARE(vm.analysis().kind, state);
    QCOMPARE(vm.video().has_value(), state == Kind::found);
    QCOMPARE(vm.analysis().failure.has_value(), failure.has_value());
    if (failure) {
        QCOMPARE(vm.analysis().failure->kind, *failure);
        QCOMPARE(vm.analysis().failure->text, failureText);
    }
}

void TestLinkAnalyser::missingYtDlp()
{
    ControllerRig rig;
    rig.tools.install("ffmpeg");
    BurbViewModel &vm = rig.make();
    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QCOMPARE(vm.analysis().kind, Kind::ytDlpMissing);
    QVERIFY(!vm.analyzing());
}

void TestLinkAnalyser::failedStart()
{
    ControllerRig rig;
    rig.tools.install("yt-dlp", "#!/nonexistent/interpreter\n");
    BurbViewModel &vm = rig.make();
    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QTRY_VERIFY(!vm.analyzing());
    QCOMPARE(vm.analysis().kind, Kind::launchFailed);
    QCOMPARE(vm.analysis().launch.kind, LaunchFailure::Kind::noInterpreter);
}

void TestLinkAnalyser::newerRequestWins()
{
    ControllerRig rig;
    rig.tools.installAll();
    // The first run answers only when interrupted, with a different video.
    rig.tools.setScenario(1,
        "trap 'echo \"" + videoJson("old").replace("\"", "\\\"")
            + "\"; exit 0' INT\n"
              "echo 'ERROR: old line'\nwhile :; do sleep 0.05; done");
    rig.tools.setScenario(2, "sleep 0.3\necho '" + videoJson("new") + "'");
    BurbViewModel &vm = rig.make();
    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QVERIFY(vm.analyzing());
    QTest::qWait(300);

    QSignalSpy analyzing(&vm, &BurbViewModel::analyzingChanged);
    type(vm, "https://youtu.be/new");
    QVERIFY(!vm.analyzing());
    QCOMPARE(analyzing.size(), 1);
    QCOMPARE(vm.analysis().kind, Kind::preparing);
    QTest::qWait(400); // the old child's late output and exit arrive now
    QVERIFY(!vm.analyzing());
    QVERIFY(!vm.video());
    QCOMPARE(vm.analysis().kind, Kind::preparing);

    rig.scheduler.advance(0.65);
    QVERIFY(vm.analyzing());
    QTRY_VERIFY(vm.video().has_value());
    QCOMPARE(vm.video()->id, QStringLiteral("new"));
    QCOMPARE(rig.tools.arguments(2).last(), QStringLiteral("https://youtu.be/new"));
}

void TestLinkAnalyser::clearingStopsRunning()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario("trap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    BurbViewModel &vm = rig.make();
    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QVERIFY(vm.analyzing());
    type(vm, "");
    QVERIFY(!vm.analyzing());
    QCOMPARE(vm.analysis().kind, Kind::invitation);
    // The child really ends (it loops until interrupted).
    QTRY_VERIFY(QProcess::execute("pgrep", {"-f", rig.tools.binDir() + "/yt-dlp"}) == 1);
    QCOMPARE(vm.analysis().kind, Kind::invitation);
}

void TestLinkAnalyser::cookiesChangeReanalyses()
{
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario("echo '" + videoJson("frog1") + "'");
    BurbViewModel &vm = rig.make();

    vm.setUrl("not a videoLink");
    vm.setCookiesBrowser("firefox");
    QCOMPARE(rig.saved()->cookiesBrowser, QStringLiteral("firefox"));
    QVERIFY(rig.scheduler.requestedDelays().isEmpty());

    type(vm, videoLink);
    rig.scheduler.advance(0.65);
    QTRY_VERIFY(vm.video().has_value());
    vm.setCookiesBrowser("chrome");
    QVERIFY(!vm.video());
    QCOMPARE(vm.analysis().kind, Kind::preparing);
    rig.scheduler.advance(0.65);
    QTRY_VERIFY(vm.video().has_value());
    const QStringList args = rig.tools.arguments(2);
    QCOMPARE(args.at(args.size() - 4), QStringLiteral("--cookies-from-browser"));
    QCOMPARE(args.at(args.size() - 3), QStringLiteral("chrome"));
    QCOMPARE(rig.saved()->cookiesBrowser, QStringLiteral("chrome"));
}

QTEST_GUILESS_MAIN(TestLinkAnalyser)
#include "tst_linkanalyser.moc"
