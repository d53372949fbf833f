#include <QtTest>

#include <csignal>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

namespace {

QList<qint64> pids(const QList<ProcessInfo> &processes)
{
    QList<qint64> result;
    for (const ProcessInfo &process : processes)
        result << process.pid;
    return result;
}

QList<ProcessInfo> ytDlpOnly(const QList<ProcessInfo> &processes)
{
    QList<ProcessInfo> result;
    for (const ProcessInfo &process : processes)
        if (process.commandLine().contains(QLatin1String("yt-dlp")))
            result << process;
    return result;
}

} // namespace

// The app killed outright (SIGKILL: a crash, the OOM killer, a power cut of
// the session) in each phase of a download: what it ran must not go on
// without it, the state file must survive, and the next start must take the
// job up by itself and finish it.
class TestE2eKill : public QObject {
    Q_OBJECT
private slots:
    void killedAppResumesAtNextStart_data();
    void killedAppResumesAtNextStart();
};

void TestE2eKill::killedAppResumesAtNextStart_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("video stream") << QStringLiteral("video");
    QTest::newRow("audio stream") << QStringLiteral("audio");
    QTest::newRow("merge") << QStringLiteral("merge");
}

void TestE2eKill::killedAppResumesAtNextStart()
{
    QFETCH(QString, phase);
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qint64 total = rig.media().totalBytes;

    // Each phase is made to last long enough to be caught in the middle.
    std::function<bool()> inPhase;
    if (phase == u"video") {
        rig.server().setThrottle(512 * 1024);
        inPhase = [&] { return rig.videoBytes() > 3 * total / 10 && rig.audioBytes() == 0; };
    } else if (phase == u"audio") {
        rig.throttleAudio(40 * 1024);
        inPhase = [&] { return rig.audioBytes() > 96 * 1024; };
    } else {
        QVERIFY(rig.setSlowMerge(true));
        inPhase = [&] {
            for (const ProcessInfo &process : rig.helpers())
                if (process.commandLine().contains(QLatin1String(".temp.mkv")))
                    return true;
            return false;
        };
    }

    QString error;
    AppRun *first = rig.launch(&error);
    QVERIFY2(first, qPrintable(error));
    QString why;
    QVERIFY2(E2eRig::waitUntil(*first, inPhase, 180000, &why), qPrintable(why));
    if (phase == u"merge")
        QThread::msleep(1500); // well into the merge
    if (phase == u"audio")
        QVERIFY2(rig.videoBytes() >= rig.media().totalBytes / 2, "the audio came before the video");

    const QList<ProcessInfo> before = rig.helpers();
    QVERIFY2(!ytDlpOnly(before).isEmpty(), qPrintable(QStringLiteral("no yt-dlp running:\n") + describe(before)));
    QVERIFY(first->sendSignal(SIGKILL));
    QVERIFY(first->waitForExit(10000));
    QCOMPARE(first->exitSignal(), SIGKILL);
    QVERIFY2(first->sanitizerErrors().isEmpty(), qPrintable(first->sanitizerErrors()));

    // yt-dlp must not go on downloading for an app that is gone.
    QVERIFY2(QTest::qWaitFor([&] { return stillAlive(ytDlpOnly(before)).isEmpty(); }, 15000),
        qPrintable(
            QStringLiteral("still running after the app was killed:\n") + describe(stillAlive(ytDlpOnly(before)))));
    const std::optional<DownloadJob> interrupted = rig.savedJob();
    QVERIFY2(interrupted, "the state file does not parse or lost the job");
    QCOMPARE(rawValue(interrupted->state), rawValue(JobState::downloading));
    QVERIFY(!QFile::exists(rig.outputFile()));

    rig.server().setThrottle(0);
    QVERIFY(rig.setSlowMerge(false));
    AppRun *second = rig.launch(&error);
    QVERIFY2(second, qPrintable(error));
    // Before it resumes, the new start has ended whatever the killed one left
    // running (an ffmpeg still merging, say).
    const QList<qint64> old = pids(before);
    QVERIFY2(E2eRig::waitUntil(
                 *second,
                 [&] {
                     for (const ProcessInfo &process : rig.downloaders())
                         if (!old.contains(process.pid))
                             return true;
                     const std::optional<DownloadJob> job = rig.savedJob();
                     return job && job->state == JobState::finished;
                 },
                 120000, &why),
        qPrintable(QStringLiteral("the next start did not resume: ") + why));
    QVERIFY2(stillAlive(before).isEmpty(),
        qPrintable(QStringLiteral("left from the killed app:\n") + describe(stillAlive(before))));

    QVERIFY2(rig.waitForJob(
                 *second, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
        qPrintable(why));
    // Continued from the partial files, not started over. Debian's yt-dlp
    // sometimes loses a fragment that was in flight at the kill; the app then
    // finds the finished file short and fetches it once more, from nothing,
    // as one more attempt: only then may the media be served twice.
    const std::optional<DownloadJob> done = rig.savedJob();
    QVERIFY(done);
    const bool fetchedAgain = done->attempts > interrupted->attempts + 1;
    QVERIFY2(done->attempts <= interrupted->attempts + 2, qPrintable(QString::number(done->attempts)));
    const QString whole = rig.finishedWhole(fetchedAgain ? 2.6 : 1.5);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));

    const QString quit = rig.quitLeavingNothing(*second);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eKill)
#include "tst_e2e_kill.moc"
