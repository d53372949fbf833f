/*
 * Feeds classified yt-dlp lines to an AttemptWatch and checks what it concludes. Each test calls
 * beginAttempt before its first feed, then reads the answer from feed itself or from the watch's
 * getters. Refused fragments, the destination and usage errors belong to one attempt, while the
 * count of equal merge failures runs on across attempts of one job.
 */
#include <QtTest>

#include "Transcript.h"

#include "controller/AttemptWatch.h"
#include "model/YtDlpOutput.h"

using namespace burb;
using burbtest::transcript;

class TestAttemptWatch : public QObject {
    Q_OBJECT
private slots:
    void thirdRefusalOfOneFragmentAsksForItsRemoval();
    void mergeFailureCountsOnlyTheSameFailureInARow();
    void usageErrorAndDestinationOfTheAttempt();
};

// Recorded: yt-dlp 2023.03.04 retrying a fragment the server answers 416.
void TestAttemptWatch::thirdRefusalOfOneFragmentAsksForItsRemoval()
{
    const QStringList lines = transcript("2023.03.04-range416");
    QVERIFY(!lines.isEmpty());
    AttemptWatch watch;
    watch.beginAttempt();
    QList<int> asked;
    int refusals = 0;
    for (const QString &line : lines) {
        const YtDlpEvent event = YtDlpOutput::classify(line);
        if (event.failure.kind == YtDlpFailure::Kind::rangeRefused)
            ++refusals;
        // feed answers with a fragment number only when it wants that fragment removed, so
        // comparing the count here pins the answer to the refusal that reaches the limit.
        if (const auto fragment = watch.feed(event)) {
            asked << *fragment;
            QCOMPARE(refusals, AttemptWatch::rangeRefusalLimit);
        }
    }
    QCOMPARE(asked, QList<int>{2});
    QVERIFY(watch.destination().endsWith("Лягушки в пруду [burbDash01].mp4"));

    // A new attempt counts from nothing again.
    watch.beginAttempt();
    // One refusal is below the limit, and this line names no destination, so both checks below see
    // what beginAttempt left behind.
    const YtDlpEvent refused = YtDlpOutput::classify(
        "[download] Got error: HTTP Error 416: Range Not Satisfiable. Retrying fragment 2 (1/inf)...");
    QVERIFY(!watch.feed(refused));
    QVERIFY(watch.destination().isEmpty());
}

void TestAttemptWatch::mergeFailureCountsOnlyTheSameFailureInARow()
{
    const QUuid job = QUuid::createUuid();
    AttemptWatch watch;
    // Begins a new attempt each time, so a result of 2 shows that the merge count outlives
    // beginAttempt.
    auto attempt = [&watch, &job](const QString &errorLine) {
        watch.beginAttempt();
        watch.feed(YtDlpOutput::classify(errorLine));
        return watch.sameMergeFailureAgain(job);
    };
    const QString merge = "ERROR: Postprocessing: Conversion failed!";
    QCOMPARE(attempt(merge), 1);
    QCOMPARE(attempt(merge), 2);
    // A failure that is not a merge failure gives 0 and breaks the row, so the same merge error
    // next counts as 1, not 3.
    QCOMPARE(attempt("ERROR: unable to download video data: HTTP Error 503: Service Unavailable"), 0);
    QCOMPARE(attempt(merge), 1);
    QCOMPARE(attempt("ERROR: Postprocessing: Invalid data found when processing input"), 1);
    QCOMPARE(attempt("ERROR: Postprocessing: Invalid data found when processing input"), 2);
    QCOMPARE(watch.sameMergeFailureAgain(QUuid::createUuid()), 1); // another job starts its own count
}

void TestAttemptWatch::usageErrorAndDestinationOfTheAttempt()
{
    AttemptWatch watch;
    watch.beginAttempt();
    for (const QString &line : transcript("2023.03.04-usage"))
        watch.feed(YtDlpOutput::classify(line));
    QVERIFY(watch.usageError());
    QCOMPARE(watch.usageError()->option, QStringLiteral("--js-runtimes"));
    watch.beginAttempt();
    // The watch is fed nothing after beginAttempt, so an error still reported here would be the
    // previous attempt's.
    QVERIFY(!watch.usageError());
    QCOMPARE(watch.lastError().kind, YtDlpFailure::Kind::none);
}

QTEST_GUILESS_MAIN(TestAttemptWatch)
#include "tst_attemptwatch.moc"
