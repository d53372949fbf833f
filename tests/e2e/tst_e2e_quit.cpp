#include <QtTest>

#include <csignal>

#include "E2eRig.h"

using namespace burb;
using namespace burbtest;

// SIGTERM in the middle of a download (a logout, a shutdown): the app ends
// promptly, stops its yt-dlp on the way out without leaking, keeps the job
// "downloading" so that the next start takes it up, and that start does.
class TestE2eQuit : public QObject {
    Q_OBJECT
private slots:
    void terminatedWhileDownloadingResumesAtNextStart();
};

void TestE2eQuit::terminatedWhileDownloadingResumesAtNextStart()
{
    E2eRig rig;
    const QString problem = rig.setUp(JobState::downloading);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qint64 total = rig.media().totalBytes;
    QVERIFY(rig.noteOrderlyExits());
    rig.server().setThrottle(512 * 1024);

    QString error;
    AppRun *first = rig.launch(&error);
    QVERIFY2(first, qPrintable(error));
    QString why;
    QVERIFY2(E2eRig::waitUntil(
                 *first, [&] { return rig.videoBytes() > total / 4; }, 180000, &why),
        qPrintable(why));
    const QList<ProcessInfo> ytDlp = rig.downloaders();
    QVERIFY2(ytDlp.size() == 1, qPrintable(QStringLiteral("downloading yt-dlp processes:\n") + describe(ytDlp)));

    QVERIFY(first->sendSignal(SIGTERM));
    // A bound against hanging, not a speed target.
    QVERIFY2(first->waitForExit(5000), "the app did not end within 5 s of SIGTERM");
    QVERIFY2(first->exitedNormally(), qPrintable(QStringLiteral("ended by signal %1").arg(first->exitSignal())));
    // LeakSanitizer reports at exit: quitting mid-download must not leak.
    QVERIFY2(first->sanitizerErrors().isEmpty(), qPrintable(first->sanitizerErrors()));
    QCOMPARE(first->exitCode(), 0);
    // Its yt-dlp was stopped with it, not left downloading.
    QVERIFY2(QTest::qWaitFor([&] { return stillAlive(ytDlp).isEmpty(); }, 2000),
        qPrintable(QStringLiteral("still running:\n") + describe(stillAlive(ytDlp))));
    // And it ended in order, as an interrupt lets it, not killed by a signal
    // before it could act on the interrupt.
    QVERIFY2(rig.orderlyExits().contains(ytDlp.first().pid),
        "yt-dlp did not end in order: a signal killed it before it acted on the interrupt");
    const QList<ProcessInfo> left = rig.helpers();
    QVERIFY2(left.isEmpty(), qPrintable(describe(left)));

    const std::optional<DownloadJob> saved = rig.savedJob();
    QVERIFY2(saved, "the state file does not parse or lost the job");
    QCOMPARE(rawValue(saved->state), rawValue(JobState::downloading));
    const QStringList partial = filesIn(rig.folder());
    QVERIFY2(!partial.filter(QStringLiteral(".part")).isEmpty(), qPrintable(partial.join(QStringLiteral(", "))));

    rig.server().setThrottle(0);
    AppRun *second = rig.launch(&error);
    QVERIFY2(second, qPrintable(error));
    QVERIFY2(rig.waitForJob(
                 *second, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
        qPrintable(why));
    // The probe above sees an orderly end when there is one: the finishing run's.
    QVERIFY(!rig.orderlyExits().isEmpty());
    const QString whole = rig.finishedWhole(1.5);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));

    const QString quit = rig.quitLeavingNothing(*second);
    QVERIFY2(quit.isEmpty(), qPrintable(quit));
}

QTEST_GUILESS_MAIN(TestE2eQuit)
#include "tst_e2e_quit.moc"
