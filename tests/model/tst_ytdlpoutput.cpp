#include <QtTest>

#include "Transcript.h"

#include "model/YtDlpOutput.h"

using namespace burb;
using burbtest::transcript;

namespace {

using Kind = YtDlpEvent::Kind;
using Failure = YtDlpFailure::Kind;

// What a recorded run must show, in the order it appears; every other line
// must classify as nothing worse than "other" or progress.
struct Expected {
    // Lines classified as other or alreadyDownloaded are left out too, so a recording may hold
    // them without its row saying so.
    QList<Kind> kinds;       // the distinct non-progress kinds, in order of first appearance
    // Two errors of the same kind count once, so this says which failures occurred and not how
    // often.
    QList<Failure> failures; // the failure kinds of error and retry lines, in order of first appearance
    // When a run prints several formats lines, the last one counts.
    int streams = 0;         // from the formats line; 0 when none
    // Compared for equality, so false demands that no progress line occurs at all. The default
    // lets rows of ordinary downloads leave it out.
    bool progress = true;    // progress lines are among them
};

} // namespace

// QTest stores table cells through the metatype system. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Expected)

class TestYtDlpOutput : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void progressDetails();
    void failures_data();
    void failures();
    void unavailableSaysWhy_data();
    void unavailableSaysWhy();
    void transcripts_data();
    void transcripts();
};

// The path cell is empty for kinds that name no file, and lines() compares it in those rows too,
// so a stray path fails the test.
void TestYtDlpOutput::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("formats") << "[info] frog1: Downloading 1 format(s): 137+140" << Kind::formats << "";
    // The title holds a percentage of its own: a "[download]" line with "50%" in it must still be
    // a destination, with the path kept whole.
    QTest::newRow("destination") << "[download] Destination: /f/Лягушки 50% [frog1].f137.mp4" << Kind::destination
                                 << "/f/Лягушки 50% [frog1].f137.mp4";
    QTest::newRow("stream already there")
        << "[download] /f/a [x].f140.m4a has already been downloaded" << Kind::alreadyDownloaded << "/f/a [x].f140.m4a";
    QTest::newRow("merged file already there")
        << "[download] /f/a [x].mkv has already been downloaded" << Kind::alreadyDownloaded << "/f/a [x].mkv";
    // The path is expected without the quotes that surround it in the line.
    QTest::newRow("merger") << "[Merger] Merging formats into \"/f/a [x].mkv\"" << Kind::merging << "/f/a [x].mkv";
    QTest::newRow("sleeping") << "Sleeping 4.00 seconds ..." << Kind::sleeping << "";
    // The text holds an error and an errno, yet the kind is retrying, because yt-dlp goes on by
    // itself after such a line.
    QTest::newRow("retry of the connection")
        << "[download] Got error: HTTPConnection(host='127.0.0.1', port=1): Failed to establish a new connection: "
           "[Errno 111] Connection refused. Retrying (3/inf)..."
        << Kind::retrying << "";
    // The same kind must come out when an extractor's name stands in place of "[download]".
    QTest::newRow("retry of an extractor")
        << "[youtube] x: Got error: HTTP Error 500. Retrying (1/3)..." << Kind::retrying << "";
    QTest::newRow("error") << "ERROR: unable to write data: [Errno 28] No space left on device" << Kind::error << "";
    // A wrong option is reported with the program's name in front and "error" in lower case,
    // unlike the "ERROR:" row above.
    QTest::newRow("usage") << "yt-dlp: error: no such option: --js-runtimes" << Kind::error << "";
    QTest::newRow("progress") << "[download]  37.8% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)"
                              << Kind::progress << "";
    // The mark need not open the line; text may come before it.
    QTest::newRow("mark later in the line") << "frog [download] 12.5%" << Kind::progress << "";
    // The mark alone does not make a line progress: 1024 is a number but no percentage.
    QTest::newRow("download line without a percentage")
        << "[download] Resuming download at byte 1024" << Kind::other << "";
    // The reverse case: a percentage without the "[download]" mark is not progress either.
    QTest::newRow("a percentage elsewhere") << "[Metadata] 50% of something" << Kind::other << "";
    QTest::newRow("warning") << "WARNING: [generic] Falling back on generic information extractor" << Kind::other << "";
    QTest::newRow("empty") << "" << Kind::other << "";
}

void TestYtDlpOutput::lines()
{
    QFETCH(QString, line);
    QFETCH(Kind, kind);
    QFETCH(QString, path);
    const YtDlpEvent event = YtDlpOutput::classify(line);
    QCOMPARE(event.kind, kind);
    QCOMPARE(event.path, path);
}

// Covers the fields that lines() does not look at, with one full progress line, one finished line
// and one whose values are partly unknown.
void TestYtDlpOutput::progressDetails()
{
    const YtDlpEvent a
        = YtDlpOutput::classify("[download]  37.8% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)");
    // A fraction from 0 to 1, not a percentage: 37.8% becomes 0.378. QCOMPARE allows doubles a
    // small relative difference.
    QCOMPARE(a.progress.fraction, 0.378);
    // The units are binary, so 9.47MiB is 9.47 * 1024 * 1024 bytes; the "~" before the size is
    // what sets estimated.
    QCOMPARE(*a.progress.totalBytes, 9.47 * 1024 * 1024);
    QVERIFY(a.progress.estimated);
    QCOMPARE(*a.progress.bytesPerSecond, 410.28 * 1024);
    QCOMPARE(*a.progress.secondsLeft, 15);
    QCOMPARE(*a.progress.fragment, 11);
    QCOMPARE(*a.progress.fragments, 31);

    // A finished download: no "~", no ETA and no fragment, so the matching fields must stay unset
    // and not become zero.
    const YtDlpEvent b = YtDlpOutput::classify("[download] 100% of   10.05MiB in 00:00:16 at 614.03KiB/s");
    QCOMPARE(b.progress.fraction, 1.0);
    QVERIFY(!b.progress.estimated);
    QVERIFY(!b.progress.secondsLeft); // "in" is the time taken, not the time left
    QVERIFY(!b.progress.fragment);

    const YtDlpEvent c
        = YtDlpOutput::classify("[download]   4.8% of ~  17.08KiB at      0.00B/s ETA Unknown (frag 0/21)");
    QCOMPARE(*c.progress.totalBytes, 17.08 * 1024);
    // Found by the fuzzer: a time whose later parts are not minutes or seconds overflowed.
    QVERIFY(!YtDlpOutput::classify("[download] 100% ETA 20000:00:000002:03").progress.secondsLeft);
    // Here the middle part has five digits, so the whole time is dropped, not just that part.
    QVERIFY(!YtDlpOutput::classify("[download] 10% ETA 1000000:00002:03").progress.secondsLeft);
    // Minutes and seconds are in range this time; the hours alone are too large to accept.
    QVERIFY(!YtDlpOutput::classify("[download] 10% ETA 1000000:59:59").progress.secondsLeft);
    // The large but valid case: 99 * 3600 + 59 * 60 + 59 = 356400 + 3540 + 59 = 359999 seconds.
    QCOMPARE(*YtDlpOutput::classify("[download] 10% ETA 99:59:59").progress.secondsLeft, 359999);
    // A speed of zero is a known value and must be present, while "ETA Unknown" gives no value.
    QCOMPARE(*c.progress.bytesPerSecond, 0.0);
    QVERIFY(!c.progress.secondsLeft);

    // Streams are counted by the ids joined with "+", whatever their values: "0+1" is two streams,
    // "22" is one.
    QCOMPARE(YtDlpOutput::classify("[info] x: Downloading 1 format(s): 0+1").streams, 2);
    QCOMPARE(YtDlpOutput::classify("[info] x: Downloading 1 format(s): 22").streams, 1);
    QCOMPARE(YtDlpOutput::classify("Sleeping 2.50 seconds ...").seconds, 2.5);
    QVERIFY(YtDlpOutput::classify("[download] /f/a [x].f140.m4a has already been downloaded").streamFile);
    // The name has ".f0" in it as a stream file's would, but ends as a fragment's part file, so it
    // must not count as a stream.
    QVERIFY(!YtDlpOutput::classify("[download] /f/a [x].f0.mp4.part-Frag22 has already been downloaded").streamFile);
    // Both colour sequences go, and the two spaces before the number stay.
    QCOMPARE(YtDlpOutput::withoutTerminalCodes("\x1b[0;94m[download]\x1b[0m  5.0%"), "[download]  5.0%");
}

void TestYtDlpOutput::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Failure>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fragment");
    QTest::newRow("full disk") << "unable to write data: [Errno 28] No space left on device" << Failure::noSpace << 0
                               << -1;
    QTest::newRow("size limit") << "unable to download video data: [Errno 27] File too large" << Failure::fileTooLarge
                                << 0 << -1;
    QTest::newRow("quota") << "[Errno 122] Disk quota exceeded" << Failure::quota << 0 << -1;
    QTest::newRow("usage") << "yt-dlp: error: no such option: --remote-components" << Failure::usage << 0 << -1;
    QTest::newRow("416 of a fragment")
        << "Got error: HTTP Error 416: Requested Range Not Satisfiable. Retrying fragment 7 (1/inf)..."
        << Failure::rangeRefused << 416 << 7;
    QTest::newRow("merge") << "Postprocessing: Invalid data found when processing input" << Failure::postprocessing << 0
                           << -1;
    QTest::newRow("private") << "[youtube] abc: Private video. Sign in if you've been granted access"
                             << Failure::unavailable << 0 << -1;
    QTest::newRow("404") << "[generic] Unable to download webpage: HTTP Error 404: Not Found (caused by …)"
                         << Failure::unavailable << 404 << -1;
    QTest::newRow("503") << "unable to download video data: HTTP Error 503: Service Unavailable" << Failure::http << 503
                         << -1;
    QTest::newRow("cut short") << "Got error: 262144 bytes read, 92089 more expected. Retrying (1/inf)..."
                               << Failure::network << 0 << -1;
    QTest::newRow("timeout") << "Got error: The read operation timed out. Retrying fragment 3 (2/inf)..."
                             << Failure::network << 0 << 3;
    QTest::newRow("a title with a number is no status")
        << "[youtube] Frog HTTP 503 song: Sign in to confirm your age" << Failure::unavailable << 0 << -1;
    // The kinds no retry in a minute can help.
    QTest::newRow("bot check") << "[youtube] abc: Sign in to confirm you’re not a bot. Use --cookies-from-browser or "
                                  "--cookies for the authentication."
                               << Failure::botCheck << 0 << -1;
    QTest::newRow("rate limit") << "[youtube] abc: This content isn't available, try again later. The current session "
                                   "has been rate-limited by YouTube for up to an hour."
                                << Failure::rateLimited << 0 << -1;
    QTest::newRow("yt-dlp's own bug") << "[youtube] abc: Failed to extract any player response; please report this "
                                         "issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the "
                                         "appropriate issue template. Confirm you are on the latest version using  "
                                         "yt-dlp -U"
                                      << Failure::siteChange << 0 << -1;
    QTest::newRow("formats gone") << "[youtube] abc: Requested format is not available. Use --list-formats for a list "
                                     "of available formats"
                                  << Failure::siteChange << 0 << -1;
    QTest::newRow("name too long") << "unable to open for writing: [Errno 36] File name too long: '/f/x.part'"
                                   << Failure::nameTooLong << 0 << -1;
    QTest::newRow("browser holds its cookies")
        << "Could not copy Chrome cookie database. See  https://github.com/yt-dlp/yt-dlp/issues/7271  for more info"
        << Failure::cookiesUnreadable << 0 << -1;
    QTest::newRow("keyring") << "failed to read from keyring" << Failure::cookiesUnreadable << 0 << -1;
    QTest::newRow("safari here") << "unsupported platform: linux" << Failure::cookiesUnreadable << 0 << -1;
    QTest::newRow("members only") << "[youtube] abc: Join this channel to get access to members-only content like "
                                     "this video, and other exclusive perks."
                                  << Failure::unavailable << 0 << -1;
    QTest::newRow("other") << "Interrupted by user" << Failure::other << 0 << -1;
}

void TestYtDlpOutput::failures()
{
    QFETCH(QString, text);
    QFETCH(Failure, kind);
    QFETCH(int, status);
    QFETCH(int, fragment);
    const YtDlpFailure failure = YtDlpOutput::failure(text);
    QCOMPARE(failure.kind, kind);
    QCOMPARE(failure.httpStatus, status);
    QCOMPARE(failure.fragment.value_or(-1), fragment);
    // Checked in every row, so the other kinds must answer false, not just the three disk failures
    // true.
    QCOMPARE(
        failure.isWriteFailure(), kind == Failure::noSpace || kind == Failure::fileTooLarge || kind == Failure::quota);
}

// An unavailable video says why, and a private one is no bot check though
// both ask to sign in.
void TestYtDlpOutput::unavailableSaysWhy_data()
{
    using Why = YtDlpFailure::Unavailable;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Why>("why");
    QTest::newRow("private") << "[youtube] abc: Private video. Sign in if you've been granted access to this video"
                             << Why::privateVideo;
    QTest::newRow("removed") << "[youtube] abc: This video has been removed by the uploader" << Why::removed;
    QTest::newRow("members") << "[youtube] abc: Join this channel to get access to members-only content" << Why::membersOnly;
    QTest::newRow("country") << "[youtube] abc: The uploader has not made this video available in your country"
                             << Why::notInCountry;
    QTest::newRow("age") << "[youtube] abc: Sign in to confirm your age. This video may be inappropriate for some users."
                         << Why::ageRestricted;
    QTest::newRow("just gone") << "[youtube] abc: Video unavailable" << Why::unknown;
}

void TestYtDlpOutput::unavailableSaysWhy()
{
    QFETCH(QString, text);
    QFETCH(YtDlpFailure::Unavailable, why);
    const YtDlpFailure failure = YtDlpOutput::failure(text);
    QCOMPARE(failure.kind, Failure::unavailable);
    QCOMPARE(failure.unavailable, why);
}

// Real output of each yt-dlp release in each situation: a new release or a
// new situation is one more file and one more row.
void TestYtDlpOutput::transcripts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Expected>("expected");
    // The members left out keep their defaults: no failures here, and progress is true.
    const Expected twoStreams{{Kind::formats, Kind::destination, Kind::merging}, {}, 2};
    // A template for the runs that recover: the rows below copy it and fill in the failures.
    const Expected withRetries{
        {Kind::formats, Kind::destination, Kind::retrying, Kind::sleeping, Kind::merging}, {}, 2};
    QTest::newRow("2023.03.04 two streams") << "2023.03.04-clean" << twoStreams;
    Expected http503 = withRetries;
    http503.failures = {Failure::http};
    QTest::newRow("2023.03.04 spell of 503") << "2023.03.04-http503" << http503;
    Expected cut = withRetries;
    cut.failures = {Failure::network};
    QTest::newRow("2023.03.04 cut and refused connections") << "2023.03.04-outage" << cut;
    QTest::newRow("2023.03.04 full disk")
        << "2023.03.04-enospc" << Expected{{Kind::formats, Kind::destination, Kind::error}, {Failure::noSpace}, 2};
    QTest::newRow("2023.03.04 file too large")
        << "2023.03.04-efbig" << Expected{{Kind::formats, Kind::destination, Kind::error}, {Failure::fileTooLarge}, 2};
    // Retrying comes before error in the kinds, so rangeRefused is what the first retry line
    // reports; other appears after it.
    QTest::newRow("2023.03.04 416") << "2023.03.04-range416"
                                    << Expected{{Kind::formats, Kind::destination, Kind::retrying, Kind::sleeping,
                                                    Kind::error},
                                           {Failure::rangeRefused, Failure::other}, 1};
    // The run ends before formats are chosen, hence no streams and no progress.
    QTest::newRow("2023.03.04 usage") << "2023.03.04-usage" << Expected{{Kind::error}, {Failure::usage}, 0, false};
    QTest::newRow("2023.03.04 merge failure")
        << "2023.03.04-mergefail"
        << Expected{{Kind::formats, Kind::destination, Kind::merging, Kind::error}, {Failure::postprocessing}, 2};
    QTest::newRow("2023.03.04 unavailable")
        << "2023.03.04-unavailable" << Expected{{Kind::error}, {Failure::unavailable}, 0, false};
    QTest::newRow("2026.08.19 two streams") << "2026.08.19-clean" << twoStreams;
    QTest::newRow("2026.08.19 outage") << "2026.08.19-outage"
                                       << Expected{{Kind::formats, Kind::destination, Kind::retrying, Kind::sleeping,
                                                       Kind::merging},
                                              {Failure::network}, 2};
    QTest::newRow("2026.08.19 full disk")
        << "2026.08.19-enospc" << Expected{{Kind::formats, Kind::destination, Kind::error}, {Failure::noSpace}, 2};
    QTest::newRow("2026.08.19 file too large")
        << "2026.08.19-efbig" << Expected{{Kind::formats, Kind::destination, Kind::error}, {Failure::fileTooLarge}, 2};
}

void TestYtDlpOutput::transcripts()
{
    QFETCH(QString, file);
    QFETCH(Expected, expected);
    const QStringList lines = transcript(file);
    // An empty recording would fail the comparisons below as well, but here the message names the
    // file.
    QVERIFY2(!lines.isEmpty(), qPrintable(file));
    QList<Kind> kinds;
    QList<Failure> failures;
    int streams = 0;
    bool progress = false;
    for (const QString &line : lines) {
        const YtDlpEvent event = YtDlpOutput::classify(line);
        if (event.kind == Kind::progress) {
            progress = true;
            QVERIFY2(event.progress.fraction >= 0 && event.progress.fraction <= 1, qPrintable(line));
            QVERIFY2(event.progress.totalBytes, qPrintable(line)); // every recorded line names a size
            // Progress is noted in its own flag and kept out of kinds.
            continue;
        }
        if (event.kind == Kind::formats)
            streams = event.streams;
        // The contains() check keeps first appearances: retrying, sleeping, retrying gives
        // {retrying, sleeping}.
        if (event.kind != Kind::other && event.kind != Kind::alreadyDownloaded && !kinds.contains(event.kind))
            kinds << event.kind;
        // Retry lines carry a failure just as error lines do, so a run that recovers in the end
        // still lists what went wrong.
        if ((event.kind == Kind::error || event.kind == Kind::retrying) && !failures.contains(event.failure.kind))
            failures << event.failure.kind;
    }
    // Comparing lists checks the order too: a merge reported before the first destination would
    // fail.
    QCOMPARE(kinds, expected.kinds);
    QCOMPARE(failures, expected.failures);
    QCOMPARE(streams, expected.streams);
    QCOMPARE(progress, expected.progress);
}

// Needs no display, since this main creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestYtDlpOutput)
#include "tst_ytdlpoutput.moc"
