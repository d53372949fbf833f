/*
 * Checks the four button permissions of BurbViewModel through the life of one download: idle, link
 * analysed, running, stopped, nothing selected. At each step the test compares the whole set of
 * flags and the totals of four signal spies, so every step builds on the ones before it. The spies
 * are made after the first check, so anything emitted earlier is not counted.
 */
#include <QtTest>

#include "Analysed.h"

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

QTEST_GUILESS_MAIN(TestEnablements)
#include "tst_enablements.moc"
