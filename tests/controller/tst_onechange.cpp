#include <QtTest>

#include "Analysed.h"
#include "FakeTools.h"
#include "Wait.h"

using namespace burb;
using namespace burbtest;

namespace {
const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=frog1");
}

// What a view hears: one change per progress line, and a job whose state
// always agrees with the download's phase.
class TestOneChange : public QObject {
    Q_OBJECT
private slots:
    void oneChangePerProgressLine();
    void everySignalOfAStopSeesAConsistentJob();
};

void TestOneChange::oneChangePerProgressLine()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    QString script;
    for (int i = 1; i <= 20; ++i)
        script += QStringLiteral("echo '[download] %1.0% of 1.00MiB'\n").arg(i * 4);
    rig.tools.setScenario(script + "touch \"$base/printed\"\ntrap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    int jobChanges = 0, selectedChanges = 0;
    connect(&vm, &BurbViewModel::jobChanged, this, [&](const QUuid &) {
        jobChanges += vm.jobs().first().status.kind() == JobStatus::Kind::progress;
    });
    connect(&vm, &BurbViewModel::selectedJobChanged, this, [&] {
        selectedChanges += vm.selectedJob() && vm.selectedJob()->status.kind() == JobStatus::Kind::progress;
    });
    vm.startNewOrResume();
    QTRY_VERIFY(QFileInfo::exists(rig.tools.home() + "/printed"));
    QTRY_COMPARE(vm.jobs().first().progress, 0.8);
    QTest::qWait(100); // nothing more may come
    QCOMPARE(jobChanges, 20);
    QCOMPARE(selectedChanges, 20);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

// A stop, a retry pause and the end of a child: whichever signal a view
// hears, the job it reads and the phase agree.
void TestOneChange::everySignalOfAStopSeesAConsistentJob()
{
    ControllerRig rig;
    QVERIFY(readyToDownload(rig, videoLink));
    BurbViewModel &vm = rig.vm();
    rig.tools.setScenario("echo '[download] 10.0% of 1.00MiB'\ntrap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    QStringList wrong;
    int heard = 0;
    auto check = [&](const char *signal) {
        ++heard;
        const auto job = vm.selectedJob();
        if (!job)
            return;
        const bool active = job->state == JobState::downloading || job->state == JobState::retrying;
        const bool runs = vm.session().runningID() == job->id;
        if (active != runs || (job->state == JobState::paused && vm.canStop()) || (active && vm.canContinue()))
            wrong << QStringLiteral("%1: %2 while %3").arg(signal, rawValue(job->state)).arg(int(vm.session().phase()));
    };
    connect(&vm, &BurbViewModel::jobChanged, this, [&] { check("jobChanged"); });
    connect(&vm, &BurbViewModel::selectedJobChanged, this, [&] { check("selectedJobChanged"); });
    connect(&vm, &BurbViewModel::isBusyChanged, this, [&] { check("isBusyChanged"); });
    connect(&vm, &BurbViewModel::canStopChanged, this, [&] { check("canStopChanged"); });
    connect(&vm, &BurbViewModel::canContinueChanged, this, [&] { check("canContinueChanged"); });
    connect(&vm, &BurbViewModel::selectedIsRunningChanged, this, [&] { check("selectedIsRunningChanged"); });

    vm.startNewOrResume();
    QTRY_COMPARE(vm.jobs().first().progress, 0.1);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::stopped);

    // A failed attempt, its pause, then a stop while it waits.
    rig.tools.setScenario("exit 1");
    vm.resumeSelected();
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::waitingForRetry);
    vm.stopDownload();
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::stoppedWhileWaiting);
    QVERIFY(heard > 10);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

QTEST_GUILESS_MAIN(TestOneChange)
#include "tst_onechange.moc"
