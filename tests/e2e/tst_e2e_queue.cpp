#include <QtTest>

#include <csignal>

#include "E2eRig.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

// A queue of three in the state file, the first downloading: the app is
// killed outright mid-download, and the next start resumes the first from
// its partial files, then runs the other two by themselves, one at a time.
class TestE2eQueue : public QObject {
    Q_OBJECT
private slots:
    void aKillLosesNoQueuedLink();
};

namespace {

DownloadJob queuedCopy(const DownloadJob &first, int n)
{
    DownloadJob job = first;
    job.id = QUuid::createUuid();
    job.videoID = QStringLiteral("burbDash0%1").arg(n);
    job.url = QStringLiteral("https://www.youtube.com/watch?v=") + job.videoID;
    job.outputBase = QStringLiteral("Лягушки %1 [%2]").arg(n).arg(job.videoID);
    job.state = JobState::paused;
    job.attempts = 0;
    job.setStatus(JobStatus(JobStatus::Kind::queued));
    return job;
}

} // namespace

void TestE2eQueue::aKillLosesNoQueuedLink()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const DownloadJob second = queuedCopy(rig.job(), 2);
    const DownloadJob third = queuedCopy(rig.job(), 3);
    PersistedData data{{rig.job(), second, third}, rig.folder(), QStringLiteral("none"), {second.id, third.id}};
    QVERIFY(StateStore::save(data, rig.statePath()).ok());
    QString why;
    AppRun *first = rig.launchMidDownload(512 * 1024, 0.25, &why);
    QVERIFY2(first, qPrintable(why));
    QVERIFY(first->sendSignal(SIGKILL));
    QVERIFY(first->waitForExit(10000));
    const std::optional<PersistedData> atTheKill = StateStore::load(rig.statePath());
    QVERIFY(atTheKill);
    QCOMPARE(atTheKill->queue, (QList<QUuid>{second.id, third.id}));

    rig.server().setThrottle(2 * 1024 * 1024);
    AppRun *again = rig.launch(&why);
    QVERIFY2(again, qPrintable(why));
    int most = 0;
    const bool allDone = E2eRig::waitUntil(
        *again,
        [&] {
            most = std::max(most, int(rig.downloaders().size()));
            const std::optional<PersistedData> now = StateStore::load(rig.statePath());
            if (!now)
                return false;
            for (const DownloadJob &job : now->jobs)
                if (job.state != JobState::finished)
                    return false;
            return now->queue.isEmpty();
        },
        400000, &why);
    QVERIFY2(allDone, qPrintable(why));
    QVERIFY2(most <= 1, qPrintable(QStringLiteral("%1 yt-dlp downloads at once").arg(most)));
    QCOMPARE(filesIn(rig.folder()).size(), 3);
    for (const DownloadJob &job : {rig.job(), second, third}) {
        const QString whole = wholeFileProblems(rig.folder() + QLatin1Char('/') + job.outputBase + ".mkv");
        QVERIFY2(whole.isEmpty(), qPrintable(job.videoID + ": " + whole));
    }
    const QString quit = rig.quitLeavingNothing(*again);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eQueue)
#include "tst_e2e_queue.moc"
