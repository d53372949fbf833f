#include <QtTest>

#include <csignal>

#include "E2eRig.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

// A long history read in the background while the user already acts: the
// app started with the link of the job it left downloading, among 200,000
// finished ones. The job is not doubled, resumes from its partial files and
// finishes.
class TestE2eLongList : public QObject {
    Q_OBJECT
private slots:
    void linkOfTheInterruptedJobJoinsIt();
};

void TestE2eLongList::linkOfTheInterruptedJobJoinsIt()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qint64 total = rig.media().totalBytes;
    QString why;
    AppRun *first = rig.launchMidDownload(512 * 1024, 1.0 / 3, &why);
    QVERIFY2(first, qPrintable(why));
    QVERIFY(first->sendSignal(SIGKILL));
    QVERIFY(first->waitForExit(10000));

    // The same file, with a long history before the interrupted job.
    std::optional<PersistedData> data = StateStore::load(rig.statePath());
    QVERIFY(data);
    QCOMPARE(data->jobs.size(), 1);
    const DownloadJob interrupted = data->jobs.first();
    QList<DownloadJob> jobs;
    jobs.reserve(200001);
    for (int i = 0; i < 200000; ++i) {
        DownloadJob old = interrupted;
        old.id = QUuid::createUuid();
        old.videoID = QStringLiteral("h%1").arg(i, 9, 10, QLatin1Char('0'));
        old.url = QStringLiteral("https://www.youtube.com/watch?v=") + old.videoID;
        old.outputBase = QStringLiteral("Старое %1 [%2]").arg(i).arg(old.videoID);
        old.state = JobState::finished;
        old.progress = 1.0;
        old.setStatus(JobStatus(JobStatus::Kind::finished));
        jobs.append(old);
    }
    jobs.append(interrupted);
    data->jobs = jobs;
    QVERIFY(StateStore::save(*data, rig.statePath()).ok());

    rig.server().resetCounters();
    rig.server().setThrottle(0);
    rig.setArguments({interrupted.url});
    AppRun *second = rig.launch(&why);
    QVERIFY2(second, qPrintable(why));
    const QString quit = rig.finishAndQuit(*second, 400000);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));

    const std::optional<PersistedData> after = StateStore::load(rig.statePath());
    QVERIFY(after);
    QCOMPARE(after->jobs.size(), 200001);
    int forTheVideo = 0;
    for (const DownloadJob &job : after->jobs)
        forTheVideo += job.videoID == interrupted.videoID;
    QCOMPARE(forTheVideo, 1);
    // Resumed: what was fetched before the kill is not fetched again.
    QVERIFY2(rig.server().bodyBytesServed() < total * 9 / 10,
        qPrintable(QStringLiteral("%1 of %2 served after the restart").arg(rig.server().bodyBytesServed()).arg(total)));
    const QString whole = wholeFileProblems(rig.outputFile());
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
}

QTEST_GUILESS_MAIN(TestE2eLongList)
#include "tst_e2e_longlist.moc"
