#include <QtTest>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

// A bad connection: the server cuts a connection after every 512 KiB it
// sends, and answers 503 to everything for 8 s once, from the moment the app
// starts. The download must still finish, with nobody touching anything.
class TestE2eOutage : public QObject {
    Q_OBJECT
private slots:
    void cutsAndRefusalsEndInAWholeFile();
};

void TestE2eOutage::cutsAndRefusalsEndInAWholeFile()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    rig.server().cutConnectionEvery(512 * 1024);
    rig.server().refuseFor(8);

    QString error;
    AppRun *app = rig.launch(&error);
    QVERIFY2(app, qPrintable(error));
    QString why;
    // Real pauses of 5 s, 10 s… between attempts, and yt-dlp's own retries.
    QVERIFY2(rig.waitForJob(
                 *app, [](const DownloadJob &job) { return job.state == JobState::finished; }, 420000, &why),
        qPrintable(why));

    // Both faults really happened.
    int refused = 0, cut = 0;
    for (const MediaServer::Request &request : rig.server().requests()) {
        refused += request.status == 503;
        cut += request.cut;
    }
    QVERIFY2(refused > 0, "no request was refused");
    QVERIFY2(cut >= 5, qPrintable(QStringLiteral("%1 connections cut").arg(cut)));

    const QString whole = rig.finishedWhole(0);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));

    const QString quit = rig.quitLeavingNothing(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eOutage)
#include "tst_e2e_outage.moc"
