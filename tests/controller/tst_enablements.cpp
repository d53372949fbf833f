#include <QtTest>

#include "Analysed.h"
#include "Files.h"

using namespace burb;
using namespace burbtest;

namespace {

// What the buttons may do, as the controller publishes it.
struct Seen {
    bool download, resume, stop, startOver;
    bool operator==(const Seen &) const = default;
};

Seen seen(const BurbViewModel &vm) { return {vm.canDownload(), vm.canContinue(), vm.canStop(), vm.canStartOver()}; }

} // namespace

class TestEnablements : public QObject {
    Q_OBJECT
private slots:
    void followTheDownloadAndSignalOnlyFlips();
    void foundVideoShowsItsOwnJob_data();
    void foundVideoShowsItsOwnJob();
    void stopIsForTheSelectedJob();
    void pickingAJobOfTheVideoShownKeepsTheLink();
};

// Without a window: each "can" follows the download, and each change signal
// fires exactly when its value flips.
void TestEnablements::followTheDownloadAndSignalOnlyFlips()
{
    ControllerRig rig;
    rig.tools.installAll();
    BurbViewModel &vm = rig.make();
    QCOMPARE(seen(vm), (Seen{false, false, false, false}));

    QSignalSpy download(&vm, &BurbViewModel::canDownloadChanged);
    QSignalSpy resume(&vm, &BurbViewModel::canContinueChanged);
    QSignalSpy stop(&vm, &BurbViewModel::canStopChanged);
    QSignalSpy startOver(&vm, &BurbViewModel::canStartOverChanged);
    // Running totals since the spies were made, in the field order of Seen. Starting over never
    // becomes possible here, so the last one stays 0.
    auto counts = [&] { return QList<qsizetype>{download.size(), resume.size(), stop.size(), startOver.size()}; };

    QVERIFY(analyse(rig, "https://youtu.be/frog1", videoJson("frog1")));
    QCOMPARE(seen(vm), (Seen{true, false, false, false}));
    QCOMPARE(counts(), (QList<qsizetype>{1, 0, 0, 0}));

    // The trap lets an interrupt end the endless loop; until then the download stays busy.
    rig.tools.setScenario("trap 'exit 1' INT\nwhile :; do sleep 0.05; done");
    vm.startNewOrResume();
    QTRY_VERIFY(vm.isBusy());
    QCOMPARE(seen(vm), (Seen{false, false, true, false}));
    QCOMPARE(counts(), (QList<qsizetype>{2, 0, 1, 0}));

    vm.stopDownload();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 10000);
    // The stopped job is still selected, so resume flips for the first time.
    QCOMPARE(seen(vm), (Seen{true, true, false, false}));
    QCOMPARE(counts(), (QList<qsizetype>{3, 1, 2, 0}));

    // Nothing selected: nothing to continue.
    vm.setSelectedJobID(std::nullopt);
    QCOMPARE(seen(vm), (Seen{true, false, false, false}));
    QCOMPARE(counts(), (QList<qsizetype>{3, 2, 2, 0}));
}

void TestEnablements::foundVideoShowsItsOwnJob_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("shown"); // the job selected after; empty: none
    // Saved: "done" frog1 finished and "waits" frog2 paused, both here; "elsewhere" frog1 paused in another folder.
    QTest::newRow("finished job, another video") << "done" << "frog3" << "";
    QTest::newRow("another video's job, this one's waits") << "done" << "frog2" << "waits";
    QTest::newRow("finished job, its video again") << "done" << "frog1" << "done";
    QTest::newRow("a picked job of this video stays") << "elsewhere" << "frog1" << "elsewhere";
    QTest::newRow("its only unfinished job is elsewhere") << "waits" << "frog1" << "";
    QTest::newRow("nothing selected, its job waits") << "" << "frog2" << "waits";
}

// What «Скачать видео» would continue is what the card shows once a video is
// found; a job of another video is not left on the card.
void TestEnablements::foundVideoShowsItsOwnJob()
{
    QFETCH(QString, selected);
    QFETCH(QString, found);
    QFETCH(QString, shown);
    ControllerRig rig;
    rig.tools.installAll();
    const QString here = rig.defaultFolder();
    const QMap<QString, DownloadJob> jobs{{"done", makeJob("frog1", JobState::finished, here, 1)},
        {"waits", makeJob("frog2", JobState::paused, here, 2)},
        {"elsewhere", makeJob("frog1", JobState::paused, rig.tempPath() + "/other", 3)}};
    rig.save({jobs.values(), here, "none"});
    BurbViewModel &vm = rig.make();
    vm.setSelectedJobID(selected.isEmpty() ? std::nullopt : std::optional(jobs[selected].id));
    QSignalSpy announced(&vm, &BurbViewModel::selectedJobChanged);

    QVERIFY(analyse(rig, "https://youtu.be/" + found, videoJson(found)));
    QCOMPARE(vm.selectedJobID(), shown.isEmpty() ? std::nullopt : std::optional(jobs[shown].id));
    QCOMPARE(announced.isEmpty(), shown == selected);
    if (const auto job = vm.selectedJob())
        QCOMPARE(job->videoID, found);
    // Continue and the video's download agree on the job.
    QCOMPARE(vm.canContinue(), !shown.isEmpty() && jobs[shown].state != JobState::finished);
}

// While one job runs, picking another leaves Stop off: it would stop the
// one not shown. Picking the running one again brings it back.
void TestEnablements::stopIsForTheSelectedJob()
{
    ControllerRig rig;
    rig.tools.installAll();
    const DownloadJob paused = makeJob("frog2", JobState::paused, rig.defaultFolder(), 1);
    rig.save({{paused}, rig.defaultFolder(), "none"});
    BurbViewModel &vm = rig.make();
    QVERIFY(analyse(rig, "https://youtu.be/frog1", videoJson("frog1")));
    rig.tools.setScenario(untilStopped());
    vm.startNewOrResume();
    QTRY_VERIFY(vm.isBusy());
    const QUuid running = *vm.selectedJobID();
    QCOMPARE(vm.runningJobID(), std::optional(running));
    QVERIFY(vm.canStop());
    QSignalSpy stop(&vm, &BurbViewModel::canStopChanged);

    vm.pickJob(paused.id);
    QCOMPARE(vm.selectedJobID(), std::optional(paused.id));
    QVERIFY(vm.isBusy());
    QVERIFY(!vm.canStop());
    QVERIFY(!vm.canContinue()); // one download at a time
    QCOMPARE(stop.size(), 1);
    // Its link, and so its video, come into view.
    QCOMPARE(vm.url(), paused.url);
    QVERIFY(!vm.video());
    QCOMPARE(vm.analysis().kind, AnalysisState::Kind::preparing);

    vm.pickJob(running);
    QCOMPARE(vm.selectedJobID(), std::optional(running));
    QVERIFY(vm.canStop());
    QCOMPARE(stop.size(), 2);
    QCOMPARE(vm.url(), vm.jobs().last().url);
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
}

void TestEnablements::pickingAJobOfTheVideoShownKeepsTheLink()
{
    ControllerRig rig;
    rig.tools.installAll();
    const DownloadJob saved = makeJob("frog1", JobState::paused, rig.tempPath() + "/other", 1);
    rig.save({{saved}, rig.defaultFolder(), "none"});
    BurbViewModel &vm = rig.make();
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=frog1");
    QVERIFY(analyse(rig, link, videoJson("frog1")));
    const int analyses = rig.tools.calls();
    vm.pickJob(saved.id);
    QCOMPARE(vm.selectedJobID(), std::optional(saved.id));
    QCOMPARE(vm.url(), link);
    QVERIFY(vm.video());
    rig.scheduler.advance(1.0);
    QCOMPARE(rig.tools.calls(), analyses);
}

QTEST_GUILESS_MAIN(TestEnablements)
#include "tst_enablements.moc"
