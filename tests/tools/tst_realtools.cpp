#include <QtTest>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include "MediaFixtures.h"
#include "MediaServer.h"
#include "tools/ProcessRunner.h"
#include "model/ProgressParser.h"
#include "ToolHome.h"
#include "tools/ToolPaths.h"
#include "model/VideoInfo.h"

using namespace burb;

namespace {

const QString kLink = QStringLiteral("https://www.youtube.com/watch?v=burbFixture");
// The last part of this link is the text that initTestCase routes to the progressive server, so
// the two must stay the same.
const QString kProgressiveLink = QStringLiteral("https://youtu.be/burbProgre");

// Filled by the callbacks and shared with them, so it outlives a test that returns early.
struct Outcome {
    QStringList lines;
    int finishes = 0;
    int code = -1;
    bool cancelled = false;
};

std::shared_ptr<Outcome> startRun(ProcessRunner &runner, const QString &ytDlp, const QStringList &arguments,
    const ToolPaths::Context &context, QString *error)
{
    auto outcome = std::make_shared<Outcome>();
    const auto started = runner.start(
        ytDlp, arguments, ToolPaths::environment(context), [outcome](const QString &line) { outcome->lines << line; },
        [outcome](const ProcessRunner::Exit &exit) {
            ++outcome->finishes;
            outcome->code = exit.code;
            outcome->cancelled = exit.cancelled;
        });
    if (!started.launched()) {
        *error = QStringLiteral("not started (%1) %2").arg(int(started.kind)).arg(started.platformText);
        return nullptr;
    }
    return outcome;
}

QStringList analysisArguments(const ToolPaths::Context &context, const QString &link)
{
    return QStringList{"--ignore-config", "--no-playlist", "--dump-single-json", "--skip-download", "--no-warnings",
               "--format", "bv*+ba/b"}
    + ToolPaths::runtimeArgs(context) + QStringList{"--", link};
}

// The fixed part of a download's command line, then the runtime options,
// "--" and the link.
QStringList downloadArguments(const ToolPaths::Context &context, const QString &folder, const QString &base,
    qint64 fragments, const QString &link)
{
    // Continuing, part files and not overwriting are what the resume test rests on: the second run
    // with these same arguments finds the parts and picks them up.
    const QStringList fixed{"--ignore-config", "--no-playlist", "--continue", "--part", "--no-overwrites", "--retries",
        "infinite", "--fragment-retries", "infinite", "--file-access-retries", "infinite", "--extractor-retries",
        "infinite", "--retry-sleep", "http:exp=1:90", "--retry-sleep", "fragment:exp=1:60", "--socket-timeout", "30",
        "--concurrent-fragments", QString::number(fragments), "--newline", "--no-mtime", "--format", "bv*+ba/b",
        "--merge-output-format", "mkv", "--paths", folder, "--output", base + ".%(ext)s"};
    // Guards against an option that loses its value or gets joined to its neighbour by a missing
    // comma. Adding or removing an entry means changing this number.
    Q_ASSERT(fixed.size() == 31);
    return fixed + ToolPaths::runtimeArgs(context) + QStringList{"--", link};
}

// The JSON document: every line from the first that begins with "{".
QByteArray jsonFrom(const QStringList &lines)
{
    QByteArray json;
    for (const QString &line : lines) {
        // Errors and notices share the line stream with the document, so what comes before it is
        // skipped. Once it has begun, each line is added as it is, without line feeds: "note",
        // "{\"a\":1", "}" gives {"a":1}. Without such a line the result is empty.
        if (json.isEmpty() && !line.startsWith(QLatin1Char('{')))
            continue;
        json += line.toUtf8();
    }
    return json;
}

// The codec types of the file's streams, in order, as ffprobe reports them.
QStringList streamTypes(const QString &path)
{
    QProcess probe;
    probe.start(burbtest::ToolHome::realFfprobe().value_or(QStringLiteral("ffprobe")),
        {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    // A failure is returned as a single entry that cannot equal a list of stream types, so the
    // comparison in the test fails and shows the reason from ffprobe.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {QStringLiteral("ffprobe failed: ") + QString::fromLocal8Bit(probe.readAllStandardError())};
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed as well, so leftovers with a leading dot cannot go unnoticed when a
    // folder is expected to hold one file.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestRealTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void fixturesAreWhole();
    void toolsFoundInTheTemporaryHome();
    void analysisPrintsOneVideoDocument();
    void analysisOfProgressiveFile();
    void downloadMergesVideoAndAudio();
    void stoppedDownloadContinues_data();
    void stoppedDownloadContinues();

private:
    burbtest::MediaFixture m_dash;
    burbtest::MediaFixture m_progressive;
    std::unique_ptr<burbtest::MediaServer> m_server;
    std::unique_ptr<burbtest::MediaServer> m_progressiveServer;
    std::unique_ptr<burbtest::ToolHome> m_tools;
    QString m_ytDlp;
};

void TestRealTools::initTestCase()
{
    const auto dash = burbtest::dashFixture();
    QVERIFY2(dash.ok(), qPrintable(dash.ok() ? QString() : dash.error().description()));
    // The value is read only after the check above, which returns from this function if the
    // fixture could not be made.
    m_dash = dash.value();
    const auto progressive = burbtest::progressiveFixture();
    QVERIFY2(progressive.ok(), qPrintable(progressive.ok() ? QString() : progressive.error().description()));
    m_progressive = progressive.value();

    QString error;
    m_server = std::make_unique<burbtest::MediaServer>(m_dash.folder, 900.0);
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_progressiveServer = std::make_unique<burbtest::MediaServer>(m_progressive.folder, 900.0);
    QVERIFY2(m_progressiveServer->start(&error), qPrintable(error));

    m_tools = std::make_unique<burbtest::ToolHome>();
    // Needs the server to be running already, since its address for the manifest is passed on
    // here.
    const auto installed = m_tools->install(m_server->url(m_dash.entry));
    QVERIFY2(installed.ok(), qPrintable(installed.ok() ? QString() : installed.error().description()));
    const auto routed = m_tools->route(QStringLiteral("burbProgre"), m_progressiveServer->url(m_progressive.entry));
    QVERIFY(routed.ok());
    // If yt-dlp is not found the path stays empty, and toolsFoundInTheTemporaryHome reports that
    // by comparing it with the expected one.
    m_ytDlp = ToolPaths::find(QStringLiteral("yt-dlp"), m_tools->context()).value_or(QString());
}

void TestRealTools::init()
{
    // A rate of 0 means unlimited. The resume test sets a low rate and may return early on a
    // failure, so the limit is lifted here and not left to that test.
    m_server->setThrottle(0);
    m_server->resetCounters();
}

void TestRealTools::fixturesAreWhole()
{
    // Separate video and audio, each an init segment and tens of media
    // segments (audio frames may add one at the end).
    QCOMPARE(m_dash.files.filter(QRegularExpression("^init-stream[01]\\.m4s$")).size(), 2);
    QVERIFY(m_dash.files.filter(QRegularExpression("^chunk-stream0-\\d+\\.m4s$")).size() >= 20);
    QVERIFY(m_dash.files.filter(QRegularExpression("^chunk-stream1-\\d+\\.m4s$")).size() >= 20);
    QVERIFY(m_dash.files.contains(QStringLiteral("manifest.mpd")));
    // The resume test has to catch a download partway, which takes a presentation of some size.
    QVERIFY(m_dash.totalBytes > 1000000);
    // Here a single file already holds both streams, so nothing has to be merged.
    QCOMPARE(streamTypes(QDir(m_progressive.folder).filePath(m_progressive.entry)), (QStringList{"video", "audio"}));
}

void TestRealTools::toolsFoundInTheTemporaryHome()
{
    const auto context = m_tools->context();
    QCOMPARE(m_ytDlp, m_tools->ytDlpPath());
    QCOMPARE(ToolPaths::find(QStringLiteral("deno"), context).value_or(QString()),
        m_tools->binDir() + QStringLiteral("/deno"));
    const QStringList runtime = ToolPaths::runtimeArgs(context);
    // The order counts as well, since these arguments are placed as they are before the "--" in
    // each command line.
    QCOMPARE(runtime,
        (QStringList{"--js-runtimes", "deno:" + m_tools->binDir() + "/deno", "--remote-components", "ejs:github",
            "--ffmpeg-location", m_tools->binDir()}));
    // Only options from the known newer set are ever left out.
    for (const QString &option : m_tools->droppedOptions())
        QVERIFY2(option == "--js-runtimes" || option == "--remote-components", qPrintable(option));
}

void TestRealTools::analysisPrintsOneVideoDocument()
{
    const auto context = m_tools->context();
    const QStringList arguments = analysisArguments(context, kLink);
    // The record of calls grows across the tests, so the number before this run is kept and
    // exactly one more is expected afterwards.
    const qsizetype callsBefore = m_tools->calls().size();
    ProcessRunner runner;
    QString error;
    const auto outcome = startRun(runner, m_ytDlp, arguments, context, &error);
    QVERIFY2(outcome, qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(outcome->finishes, 1, 60000);
    // The output of the tool serves as the message, because the exit code alone would not say what
    // went wrong.
    QVERIFY2(outcome->code == 0, qPrintable(outcome->lines.join('\n')));

    const QByteArray json = jsonFrom(outcome->lines);
    QVERIFY2(!json.isEmpty(), qPrintable(outcome->lines.join('\n')));
    const auto info = VideoInfo::fromJSON(json);
    QVERIFY2(info.ok(), qPrintable(info.ok() ? QString() : info.error().description()));
    // The same name as in the manifest.mpd address, without its extension.
    QCOMPARE(info.value().id, QStringLiteral("manifest"));
    // The document names both halves of the presentation.
    QVERIFY(json.contains("\"requested_formats\""));

    // The stand-in saw exactly what was passed.
    const auto calls = m_tools->calls();
    QCOMPARE(calls.size(), callsBefore + 1);
    QCOMPARE(calls.last(), arguments);
    // The manifest came from the local server.
    bool manifestFetched = false;
    for (const auto &request : m_server->requests())
        manifestFetched = manifestFetched || request.path == QStringLiteral("/manifest.mpd");
    QVERIFY(manifestFetched);
}

void TestRealTools::analysisOfProgressiveFile()
{
    const auto context = m_tools->context();
    ProcessRunner runner;
    QString error;
    // Same arguments as for the other analysis apart from the link, so a different id in the
    // result comes from the routing.
    const auto outcome = startRun(runner, m_ytDlp, analysisArguments(context, kProgressiveLink), context, &error);
    QVERIFY2(outcome, qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(outcome->finishes, 1, 60000);
    QVERIFY2(outcome->code == 0, qPrintable(outcome->lines.join('\n')));
    const auto info = VideoInfo::fromJSON(jsonFrom(outcome->lines));
    QVERIFY(info.ok());
    QCOMPARE(info.value().id, QStringLiteral("clip"));
}

void TestRealTools::downloadMergesVideoAndAudio()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto context = m_tools->context();
    ProcessRunner runner;
    QString error;
    const auto outcome = startRun(
        runner, m_ytDlp, downloadArguments(context, folder.path(), "Burb clip [manifest]", 4, kLink), context, &error);
    QVERIFY2(outcome, qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(outcome->finishes, 1, 120000);
    QVERIFY2(outcome->code == 0, qPrintable(outcome->lines.join('\n')));
    QCOMPARE(outcome->cancelled, false);

    // Exactly one file: the separate video and audio files and the partial ones must be gone after
    // the merge.
    QCOMPARE(filesIn(folder.path()), QStringList{"Burb clip [manifest].mkv"});
    QCOMPARE(streamTypes(folder.filePath("Burb clip [manifest].mkv")), (QStringList{"video", "audio"}));

    // Progress arrives line by line in a form the app understands.
    int progressLines = 0;
    for (const QString &line : std::as_const(outcome->lines)) {
        // Both conditions are needed, because yt-dlp also prints "[download]" lines without a
        // percentage.
        if (line.contains("[download]") && ProgressParser::percentage(line))
            ++progressLines;
    }
    // At least two, so that progress which arrives only once, at the end, does not pass.
    QVERIFY2(progressLines >= 2, qPrintable(outcome->lines.join('\n')));
    QVERIFY(!outcome->lines.filter("[Merger]").isEmpty());
}

void TestRealTools::stoppedDownloadContinues_data()
{
    QTest::addColumn<qint64>("rateWhileStopping"); // bytes per second, 0: unlimited
    QTest::addColumn<int>("code");                 // how the stopped yt-dlp ends

    // After SIGINT yt-dlp lets the fragments in flight finish and exits 1;
    // when they cannot finish in time, SIGTERM ends it and they stay partial.
    QTest::newRow("interrupt") << qint64(0) << 1;
    // At 8 KiB per second the fragments in flight outlast the grace time, so the run ends with the
    // number of SIGTERM instead of the exit status 1.
    QTest::newRow("terminate after the grace time") << qint64(8 * 1024) << int(SIGTERM);
}

void TestRealTools::stoppedDownloadContinues()
{
    QFETCH(qint64, rateWhileStopping);
    QFETCH(int, code);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto context = m_tools->context();
    const QStringList arguments = downloadArguments(context, folder.path(), "Burb clip [manifest]", 4, kLink);

    // Slow enough to be caught halfway.
    m_server->setThrottle(1024 * 1024);
    ProcessRunner first;
    QString error;
    const auto stopped = startRun(first, m_ytDlp, arguments, context, &error);
    QVERIFY2(stopped, qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->bodyBytesServed() > m_dash.totalBytes / 4, 60000);
    QCOMPARE(stopped->finishes, 0);
    m_server->setThrottle(rateWhileStopping);
    QElapsedTimer sinceStop;
    sinceStop.start();
    first.stop();
    QTRY_COMPARE_WITH_TIMEOUT(stopped->finishes, 1, 20000);
    QCOMPARE(stopped->cancelled, true);
    QVERIFY2(stopped->code == code,
        qPrintable(QStringLiteral("code %1 after %2 ms").arg(stopped->code).arg(sinceStop.elapsed())));

    const QStringList partial = filesIn(folder.path());
    QVERIFY2(!partial.filter(QRegularExpression("\\.part(-Frag\\d+)?$")).isEmpty(), qPrintable(partial.join(' ')));
    QVERIFY2(!partial.filter(QRegularExpression("\\.ytdl$")).isEmpty(), qPrintable(partial.join(' ')));
    QVERIFY(partial.filter(QRegularExpression("\\.mkv$")).isEmpty());
    const qint64 servedBeforeStop = m_server->bodyBytesServed();
    QVERIFY(servedBeforeStop < m_dash.totalBytes);

    m_server->setThrottle(0);
    ProcessRunner second;
    const auto resumed = startRun(second, m_ytDlp, arguments, context, &error);
    QVERIFY2(resumed, qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(resumed->finishes, 1, 120000);
    QVERIFY2(resumed->code == 0, qPrintable(resumed->lines.join('\n')));
    QCOMPARE(filesIn(folder.path()), QStringList{"Burb clip [manifest].mkv"});
    QCOMPARE(streamTypes(folder.filePath("Burb clip [manifest].mkv")), (QStringList{"video", "audio"}));

    // Continued, not started over: both runs together fetched the
    // presentation once and at most what a stop can lose, the fragments in
    // flight (4 at once, none larger than the largest file). Starting over
    // would fetch again the quarter and more fetched before the stop.
    qint64 largest = 0;
    for (const QString &file : m_dash.files)
        largest = std::max(largest, QFileInfo(QDir(m_dash.folder).filePath(file)).size());
    const qint64 served = m_server->bodyBytesServed();
    const qint64 allowed = m_dash.totalBytes + 4 * largest;
    QVERIFY(allowed < m_dash.totalBytes + servedBeforeStop); // the bound still tells a start over
    QVERIFY2(served <= allowed,
        qPrintable(QStringLiteral("served %1 of %2 (%3 before the stop), allowed %4")
                       .arg(served)
                       .arg(m_dash.totalBytes)
                       .arg(servedBeforeStop)
                       .arg(allowed)));
}

QTEST_GUILESS_MAIN(TestRealTools)
#include "tst_realtools.moc"
