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
    QVERIFY2(rig.waitForJob(*app, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
             qPrintable(why));

    const DownloadJob job = *rig.savedJob();
    QCOMPARE(job.progress, 1.0);
    QCOMPARE(job.lastMessage, QStringLiteral("Готово! Видео сохранено в папке."));
    // The finished file alone: no partial or intermediate files left behind.
    QVERIFY2(filesIn(rig.folder()) == QStringList{job.outputBase + QStringLiteral(".mkv")},
             qPrintable(filesIn(rig.folder()).join(QStringLiteral(", "))));
    const QString whole = wholeFileProblems(rig.outputFile());
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
    // One resumed download, no second one.
    QVERIFY2(rig.server().bodyBytesServed() < qint64(1.1 * double(rig.media().totalBytes)),
             qPrintable(QStringLiteral("%1 of %2").arg(rig.server().bodyBytesServed()).arg(rig.media().totalBytes)));

    const QString quit = E2eRig::quitCleanly(*app);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
    const QList<ProcessInfo> left = rig.helpers();
    QVERIFY2(left.isEmpty(), qPrintable(describe(left)));
}

QTEST_GUILESS_MAIN(TestE2eResume)
#include "tst_e2e_resume.moc"
