#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "ToolHome.h"
#include "controller/YtDlpCommand.h"

using namespace burb;
using namespace burbtest;

namespace {

using Kind = PlaylistState::Kind;
using Failure = YtDlpFailure::Kind;

const QString listID = QStringLiteral("PLfrogs0123456789");
const QString listPage = QStringLiteral("https://www.youtube.com/playlist?list=") + listID;
const QString videoInList = QStringLiteral("https://youtu.be/frog0000001?list=") + listID + QStringLiteral("&t=3");

void type(BurbViewModel &vm, const QString &text)
{
    vm.setUrl(text);
    vm.scheduleAnalysis();
}

QStringList ids(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("frog%1").arg(i, 7, 10, QLatin1Char('0'));
    return list;
}

// The stand-in prints this list (from a file: it may be long) for a flat listing.
bool answerList(ControllerRig &rig, const QString &json)
{
    if (!writeFile(rig.tools.home() + "/list.json", json.toUtf8()))
        return false;
    rig.tools.setScenario("if [ -n \"$listing\" ]; then cat \"$base/list.json\"; echo; exit 0; fi\n"
                          "echo '"
        + videoJson("frog0000001") + "'");
    return true;
}

} // namespace

class TestPlaylistReader : public QObject {
    Q_OBJECT
private slots:
    void aListPageIsListedAfterThePause();
    void argumentsAndCookies_data();
    void argumentsAndCookies();
    void outcomes_data();
    void outcomes();
    void missingYtDlp();
    void aVideoInAListOffersTheChoice();
    void aNewerLinkWins();
    void aLongListOfCyrillicTitlesArrivesWhole();
    void theRealYtDlpTakesTheCommand();
};

void TestPlaylistReader::aListPageIsListedAfterThePause()
{
    ControllerRig rig;
    rig.tools.installAll();
    QVERIFY(answerList(rig, flatListJson(listID, "Лягушки мира", ids(3))));
    BurbViewModel &vm = rig.make();
    type(vm, " " + listPage + "\n");
    QCOMPARE(vm.analysis().kind, AnalysisState::Kind::listLink);
    QVERIFY(vm.showsList());
    QVERIFY(!vm.offersListChoice());
    QCOMPARE(vm.playlistState().kind, Kind::waiting);
    rig.scheduler.advance(0.64);
    QCOMPARE(rig.tools.calls(), 0);
    rig.scheduler.advance(0.01);
    QCOMPARE(vm.playlistState().kind, Kind::reading);
    QTRY_COMPARE(vm.playlistState().kind, Kind::found);
    QCOMPARE(rig.tools.calls(), 1); // the list alone: no video is analysed
    QVERIFY(vm.playlist());
    QCOMPARE(vm.playlist()->title, "Лягушки мира");
    QCOMPARE(vm.playlist()->entries.size(), 3);
    QCOMPARE(vm.playlist()->entries[2].id, "frog0000003");
    QCOMPARE(vm.playlist()->entries[2].title, "Лягушка «frog0000003» поёт");
    QVERIFY(!vm.video());
    QVERIFY(!vm.canDownload());
    QVERIFY(vm.canQueueList());
    QVERIFY(!QFileInfo::exists(rig.statePath())); // reading a list saves nothing

    // Another link forgets the list.
    type(vm, "https://www.youtube.com/@frogs");
    QVERIFY(!vm.playlist());
    QCOMPARE(vm.playlistState().kind, Kind::none);
    QVERIFY(!vm.canQueueList());
}

void TestPlaylistReader::argumentsAndCookies_data()
{
    QTest::addColumn<QString>("browser");
    QTest::newRow("none") << "none";
    QTest::newRow("firefox") << "firefox";
}

void TestPlaylistReader::argumentsAndCookies()
{
    QFETCH(QString, browser);
    ControllerRig rig;
    rig.tools.installAll();
    QVERIFY(answerList(rig, flatListJson(listID, "Л", ids(1))));
    BurbViewModel &vm = rig.make();
    vm.setCookiesBrowser(browser);
    type(vm, "https://music.youtube.com/playlist?si=abc&list=" + listID);
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(vm.playlistState().kind, Kind::found);
    QStringList expected{"--ignore-config", "--yes-playlist", "--flat-playlist", "--dump-single-json",
        "--skip-download", "--no-warnings", "--js-runtimes", "deno:" + rig.tools.binDir() + "/deno",
        "--remote-components", "ejs:github", "--ffmpeg-location", rig.tools.binDir()};
    if (browser != "none")
        expected << "--cookies-from-browser" << browser;
    expected << "--" << listPage;
    QCOMPARE(rig.tools.arguments(1), expected);
}

void TestPlaylistReader::outcomes_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<Kind>("state");
    QTest::addColumn<int>("entries");
    QTest::addColumn<std::optional<Failure>>("failure");

    const std::optional<Failure> none;
    QTest::newRow("warning, then the list")
        << "echo 'WARNING: slow'\necho '" + flatListJson(listID, "Л", ids(2)) + "'" << Kind::found << 2 << none;
    QTest::newRow("an empty list") << "echo '" + flatListJson(listID, "Л", {}) + "'" << Kind::found << 0 << none;
    QTest::newRow("a private list") << "echo 'ERROR: [youtube:tab] " + listID
            + ": The playlist does not exist.' >&2\nexit 1"
                                    << Kind::failed << 0 << std::optional(Failure::other);
    QTest::newRow("no network")
        << "echo 'ERROR: [youtube:tab] x: Unable to download webpage: <urlopen error [Errno -3] Temporary failure in "
           "name resolution>'\nexit 1"
        << Kind::failed << 0 << std::optional(Failure::network);
    QTest::newRow("a single video's document")
        << "echo '" + videoJson("frog0000001") + "'" << Kind::failed << 0 << none;
    QTest::newRow("cut short") << "echo '{\"entries\":[{\"id\":\"a\"}'" << Kind::failed << 0 << none;
    QTest::newRow("silent success") << "exit 0" << Kind::failed << 0 << none;
    QTest::newRow("good list but failure status")
        << "echo '" + flatListJson(listID, "Л", ids(2)) + "'\nexit 1" << Kind::failed << 0 << none;
    QTest::newRow("killed by a signal") << "kill -9 $$" << Kind::failed << 0 << none;
}

void TestPlaylistReader::outcomes()
{
    QFETCH(QString, scenario);
    QFETCH(Kind, state);
    QFETCH(int, entries);
    QFETCH(std::optional<Failure>, failure);
    ControllerRig rig;
    rig.tools.installAll();
    rig.tools.setScenario(scenario);
    BurbViewModel &vm = rig.make();
    type(vm, listPage);
    rig.scheduler.advance(0.65);
    QTRY_VERIFY(vm.playlistState().kind != Kind::reading);
    QCOMPARE(vm.playlistState().kind, state);
    QCOMPARE(vm.playlist().has_value(), state == Kind::found);
    if (vm.playlist())
        QCOMPARE(vm.playlist()->entries.size(), entries);
    QCOMPARE(vm.canQueueList(), entries > 0);
    QCOMPARE(vm.playlistState().failure.has_value(), failure.has_value());
    if (failure)
        QCOMPARE(vm.playlistState().failure->kind, *failure);
}

void TestPlaylistReader::missingYtDlp()
{
    ControllerRig rig;
    rig.tools.install("ffmpeg");
    BurbViewModel &vm = rig.make();
    type(vm, listPage);
    rig.scheduler.advance(0.65);
    QCOMPARE(vm.playlistState().kind, Kind::ytDlpMissing);
    QVERIFY(!vm.canQueueList());
}

// The video is found as ever; the list is read only when asked for, and the
// one download button gives way to the list's while the list is chosen.
void TestPlaylistReader::aVideoInAListOffersTheChoice()
{
    ControllerRig rig;
    rig.tools.installAll();
    QVERIFY(answerList(rig, flatListJson(listID, "Лягушки мира", ids(4))));
    BurbViewModel &vm = rig.make();
    type(vm, videoInList);
    QCOMPARE(vm.analysis().kind, AnalysisState::Kind::preparing);
    rig.scheduler.advance(0.65);
    QTRY_VERIFY(vm.video());
    QCOMPARE(rig.tools.calls(), 1);
    QVERIFY(rig.tools.arguments(1).contains("--no-playlist"));
    QVERIFY(vm.offersListChoice());
    QVERIFY(!vm.showsList());
    QVERIFY(!vm.wholeListChosen());
    QVERIFY(vm.canDownload());
    QCOMPARE(vm.playlistState().kind, Kind::none);

    QSignalSpy downloadFlips(&vm, &BurbViewModel::canDownloadChanged);
    vm.chooseWholeList(true);
    QVERIFY(vm.showsList());
    QVERIFY(!vm.canDownload());
    QCOMPARE(downloadFlips.size(), 1);
    QCOMPARE(vm.playlistState().kind, Kind::reading); // at once: the choice was the pause
    QTRY_COMPARE(vm.playlistState().kind, Kind::found);
    QCOMPARE(rig.tools.arguments(2).mid(rig.tools.arguments(2).size() - 2),
        (QStringList{"--", "https://www.youtube.com/watch?v=frog0000001&list=" + listID}));
    QCOMPARE(vm.playlist()->entries.size(), 4);
    QVERIFY(vm.canQueueList());

    vm.chooseWholeList(false);
    QVERIFY(!vm.playlist());
    QVERIFY(!vm.canQueueList());
    QVERIFY(vm.canDownload());
    QCOMPARE(vm.video()->id, "frog0000001"); // the video stayed found

    // A new link starts with its video again.
    vm.chooseWholeList(true);
    type(vm, "https://www.youtube.com/watch?v=frog0000002&list=" + listID);
    QVERIFY(!vm.wholeListChosen());
    QVERIFY(!vm.showsList());
    QCOMPARE(vm.playlistState().kind, Kind::none);
    // A plain video offers no choice, and asking for one changes nothing.
    type(vm, "https://youtu.be/frog0000002");
    QVERIFY(!vm.offersListChoice());
    vm.chooseWholeList(true);
    QVERIFY(!vm.wholeListChosen());
    QCOMPARE(vm.playlistState().kind, Kind::none);
}

void TestPlaylistReader::aNewerLinkWins()
{
    ControllerRig rig;
    rig.tools.installAll();
    // The first listing answers only when interrupted, with another list.
    rig.tools.setScenario(1,
        "trap 'echo \"" + flatListJson("PLold", "Старый", ids(9)).replace("\"", "\\\"")
            + "\"; exit 0' INT\nwhile :; do sleep 0.05; done");
    rig.tools.setScenario(2, "echo '" + flatListJson("PLnew", "Новый", ids(2)) + "'");
    BurbViewModel &vm = rig.make();
    type(vm, "https://youtube.com/playlist?list=PLold");
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(rig.tools.calls(), 1);
    type(vm, "https://youtube.com/playlist?list=PLnew");
    QCOMPARE(vm.playlistState().kind, Kind::waiting);
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(vm.playlistState().kind, Kind::found);
    QCOMPARE(vm.playlist()->id, "PLnew");
    QTest::qWait(300); // the old one's late answer changes nothing
    QCOMPARE(vm.playlist()->id, "PLnew");
    QCOMPARE(vm.playlist()->entries.size(), 2);
}

// A list of 500 is one line of some 100 KB, which reaches the app in
// pieces: no title may be broken where a piece ends.
void TestPlaylistReader::aLongListOfCyrillicTitlesArrivesWhole()
{
    ControllerRig rig;
    rig.tools.installAll();
    const QStringList videos = ids(500);
    const QString json = flatListJson(listID, "Лягушки", videos);
    QVERIFY(json.toUtf8().size() > 65536);
    QVERIFY(answerList(rig, json));
    BurbViewModel &vm = rig.make();
    type(vm, listPage);
    rig.scheduler.advance(0.65);
    QTRY_COMPARE(vm.playlistState().kind, Kind::found);
    QCOMPARE(vm.playlist()->entries.size(), 500);
    for (int i = 0; i < videos.size(); ++i) {
        const PlaylistEntry &entry = vm.playlist()->entries[i];
        QCOMPARE(entry.id, videos[i]);
        QCOMPARE(entry.title, "Лягушка «" + videos[i] + "» поёт");
    }
}

// The yt-dlp installed here (and the newest, when BURB_YTDLP names it) knows
// every option of the listing: a usage error would exit 2.
void TestPlaylistReader::theRealYtDlpTakesTheCommand()
{
    const QString ytdlp = ToolHome::realYtDlp();
    if (ytdlp.isEmpty())
        QSKIP("no yt-dlp installed");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Nothing listens on port 9 here: the listing fails fast, after the options are read.
    run.start(ytdlp, YtDlpCommand::playlist("http://127.0.0.1:9/playlist?list=PL1", "none", {}));
    QVERIFY(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitCode() != 2, qPrintable(output));
    QVERIFY2(!output.contains("no such option"), qPrintable(output));
    QVERIFY2(output.contains("ERROR"), qPrintable(output)); // it did try, and said why it could not
}

QTEST_GUILESS_MAIN(TestPlaylistReader)
#include "tst_playlistreader.moc"
