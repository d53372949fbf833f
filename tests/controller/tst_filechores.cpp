#include <QtTest>

#include <atomic>

#include "FakeTools.h"
#include "Files.h"
#include "tools/FileChores.h"

using namespace burb;
using namespace burbtest;

// Small files go to a thread of their own, so that a file system that stalls
// holds up neither the window nor the quit.
class TestFileChores : public QObject {
    Q_OBJECT
private slots:
    void choresRunInTheOrderPosted();
    void aStuckChoreDoesNotHoldTheEnd();
    void aDownloadRunsWhileTheFileSystemStalls();
};

void TestFileChores::choresRunInTheOrderPosted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("record");
    FileChores chores;
    for (int i = 0; i < 50; ++i) {
        chores.post([path, i] { FileChores::writeWhole(path, QByteArray::number(i), true); });
        if (i % 2)
            chores.post([path] { QFile::remove(path); });
    }
    chores.post([path] { FileChores::writeWhole(path, "last", true); });
    QVERIFY(chores.drain(10000));
    QCOMPARE(readFile(path), QByteArray("last"));
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A chore that never returns (a frozen file system): the queue's end comes
// all the same; without that the test would hang here.
void TestFileChores::aStuckChoreDoesNotHoldTheEnd()
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        FileChores chores;
        chores.post([release, ran] {
            while (!*release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++*ran;
        });
        chores.post([ran] { ++*ran; });
        QVERIFY(!chores.drain(100));
    }
    QCOMPARE(ran->load(), 0);
    *release = true;
    QTRY_COMPARE(ran->load(), 2); // the thread lives on and finishes its queue
}

// The group record's write and removal wait behind a stuck chore, yet the
// download starts, runs and stops as ever; the record follows once the file
// system moves again.
void TestFileChores::aDownloadRunsWhileTheFileSystemStalls()
{
    ControllerRig rig;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    FileChores chores;
    auto release = std::make_shared<std::atomic<bool>>(false);
    chores.post([release] {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    BurbDependencies deps = rig.dependencies();
    deps.fileChores = &chores;
    BurbViewModel vm(deps);
    rig.tools.setScenario(untilStopped("[download]  30.0% of 1.00MiB"));
    vm.resume(job.id);
    QTRY_COMPARE(vm.jobs().first().progress, 0.3);
    QVERIFY(!QFileInfo::exists(rig.childGroupPath())); // its write waits behind the stuck one
    *release = true;
    QTRY_VERIFY(QFileInfo::exists(rig.childGroupPath()));
    vm.stopDownload();
    QTRY_VERIFY(!vm.isBusy());
    QVERIFY(chores.drain(10000));
    QVERIFY(!QFileInfo::exists(rig.childGroupPath()));
}

QTEST_GUILESS_MAIN(TestFileChores)
#include "tst_filechores.moc"
