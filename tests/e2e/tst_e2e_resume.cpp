#include <QtTest>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

// The application as the user has it: a job that was downloading when the
// last session ended is taken up again at start, with no input, and ends in
// a whole file.
class TestE2eResume : public QObject {
    Q_OBJECT
private slots:
    void jobLeftDownloadingFinishesByItself();
};

void TestE2eResume::jobLeftDownloadingFinishesByItself()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QString error;
    AppRun *app = rig.launch(&error);
    QVERIFY2(app, qPrintable(error));
    QString why;
    QVERIFY2(rig.waitForJob(
                 *app, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
        qPrintable(why));

    // One resumed download, no second one.
    const QString whole = rig.finishedWhole(1.1);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));

    const QString quit = rig.quitLeavingNothing(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eResume)
#include "tst_e2e_resume.moc"
