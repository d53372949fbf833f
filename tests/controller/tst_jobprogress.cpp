#include <QtTest>

#include "controller/JobProgress.h"
#include "model/YtDlpOutput.h"

using namespace burb;

namespace {

QStringList recorded()
{
    // Output of Debian's yt-dlp downloading the test bed's DASH video and
    // audio and merging them (progress lines thinned out).
    QFile file(QStringLiteral(BURB_TESTS_DIR "/controller/fixtures/two-streams.txt"));
    // An unreadable fixture gives an empty list, which the caller's size check reports before its
    // loop starts.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

std::optional<double> feed(JobProgress &progress, const QString &line)
{
    return progress.feed(YtDlpOutput::classify(line));
}

} // namespace

class TestJobProgress : public QObject {
    Q_OBJECT
private slots:
    void twoStreamsAndMergeOnOneScale();
    void resumeAfterTheVideoStreamStartsHigh();
    void singleStream_data();
    void singleStream();
    void neverBelowTheFloor();
};

void TestJobProgress::twoStreamsAndMergeOnOneScale()
{
    const QStringList lines = recorded();
    QVERIFY(lines.size() > 50);
    JobProgress progress;
    progress.reset(0);
    double last = 0;
    double atAudioStart = -1;
    for (const QString &line : lines) {
        if (line.contains("Destination:") && line.endsWith(".f1.m4a"))
            atAudioStart = progress.value();
        feed(progress, line);
        if (line.contains("%"))
            QCOMPARE(progress.part(), atAudioStart < 0 ? JobStatus::Part::video : JobStatus::Part::audio);
        QVERIFY2(progress.value() >= last, qPrintable(line));
        QVERIFY2(progress.value() < 1.0, qPrintable(line));
        last = progress.value();
        if (line.startsWith("[Merger]"))
            QVERIFY(progress.merging());
    }
    // The video is most of the bytes: well past the middle when the audio starts.
    QVERIFY2(atAudioStart > 0.8 && atAudioStart < 0.95, qPrintable(QString::number(atAudioStart)));
    QCOMPARE(last, 0.95); // merging; only completion gives 1.0
}

void TestJobProgress::resumeAfterTheVideoStreamStartsHigh()
{
    JobProgress progress;
    progress.reset(0);
    feed(progress, "[info] frog1: Downloading 1 format(s): 137+140");
    feed(progress, "[download] /folder/Лягушки [frog1].f137.mp4 has already been downloaded");
    // A video already on disk counts as fully downloaded: 0.95 * 0.9 = 0.855. The audio then has
    // the stretch from 0.855 to 0.95 to itself.
    QCOMPARE(progress.value(), 0.95 * 0.9);
    feed(progress, "[download] Destination: /folder/Лягушки [frog1].f140.m4a");
    feed(progress, "[download]  50.0% of    1.00MiB at  1.00MiB/s ETA 00:01");
    QVERIFY(progress.value() > 0.95 * 0.9);
    QVERIFY(progress.value() < 0.95);
}

void TestJobProgress::singleStream_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("value");
    QTest::newRow("no format line") << QStringList{"[download]  12.0% of 1.00MiB"} << 0.12;
    QTest::newRow("one format") << QStringList{"[info] x: Downloading 1 format(s): 22",
        "[download] Destination: /f/a.mp4", "[download]  40.0% of 3.00MiB"}
                                << 0.40;
    // A finished stream is held at 0.999, because 1.0 is left for the completion of the job.
    QTest::newRow("whole stream is not yet done")
        << QStringList{"[download] 100% of   10.05MiB in 00:00:16 at 614.03KiB/s"} << 0.999;
    // The total is only an estimate: when it grows from 3.00 to 3.20 MiB the percentage drops from
    // 40 to 38, and the figure must not move back.
    QTest::newRow("estimate going down keeps the value")
        << QStringList{"[download]  40.0% of ~ 3.00MiB", "[download]  38.0% of ~ 3.20MiB"} << 0.40;
    QTest::newRow("other lines") << QStringList{"[generic] x: Extracting information", "WARNING: frog"} << 0.0;
}

void TestJobProgress::singleStream()
{
    QFETCH(QStringList, lines);
    QFETCH(double, value);
    JobProgress progress;
    progress.reset(0);
    for (const QString &line : lines)
        feed(progress, line);
    QCOMPARE(progress.value(), value);
}

void TestJobProgress::neverBelowTheFloor()
{
    JobProgress progress;
    progress.reset(0.6); // what the job showed before this attempt
    // 10% lies below the floor of 0.6, so feed reports no new value; 70% lies above it and comes
    // back as 0.7.
    QVERIFY(!feed(progress, "[download]  10.0% of 1.00MiB").has_value());
    QCOMPARE(progress.value(), 0.6);
    QCOMPARE(*feed(progress, "[download]  70.0% of 1.00MiB"), 0.7);
}

QTEST_GUILESS_MAIN(TestJobProgress)
#include "tst_jobprogress.moc"
