#include <QtTest>

#include <memory>

#include "Files.h"
#include "controller/PostedRun.h"

using namespace burb;
using namespace burbtest;

class TestPostedRun : public QObject {
    Q_OBJECT
private slots:
    void floodArrivesWholeInOrderBeforeTheFinish();
    void nothingReachesAnOwnerThatIsGone();

private:
    QTemporaryDir m_dir;
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, "#!/bin/sh\n" + body, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// Lines that come together are handed over together, yet each one arrives,
// in order, outside the runner's own signal handling, and the finish last.
void TestPostedRun::floodArrivesWholeInOrderBeforeTheFinish()
{
    const QString flood = script("flood.sh", "seq 1 50000\nexit 3\n");
    QObject owner;
    ProcessRunner runner;
    int expected = 1;
    bool inOrder = true;
    int finishes = 0;
    int linesAfterFinish = 0;
    int code = -1;
    const LaunchFailure started = startPosted(
        runner, &owner, flood, {}, QProcessEnvironment::systemEnvironment(),
        [&](const QString &line) {
            if (finishes > 0)
                ++linesAfterFinish;
            inOrder = inOrder && line.toInt() == expected;
            ++expected;
        },
        [&](const ProcessRunner::Exit &exit) {
            ++finishes;
            code = exit.code;
        });
    QVERIFY(started.launched());
    QTRY_COMPARE_WITH_TIMEOUT(finishes, 1, 60000);
    QVERIFY(inOrder);
    QCOMPARE(expected - 1, 50000);
    QCOMPARE(code, 3);
    QCOMPARE(linesAfterFinish, 0);
}

void TestPostedRun::nothingReachesAnOwnerThatIsGone()
{
    const QString slow = script("slow.sh", "i=0\nwhile [ $i -lt 40 ]; do echo $i; i=$((i+1)); sleep 0.02; done\n");
    auto owner = std::make_unique<QObject>();
    ProcessRunner runner;
    auto lines = std::make_shared<int>(0);
    auto finishes = std::make_shared<int>(0);
    bool gone = false;
    auto afterGone = std::make_shared<int>(0);
    QVERIFY(startPosted(
        runner, owner.get(), slow, {}, QProcessEnvironment::systemEnvironment(),
        [lines, afterGone, &gone](const QString &) {
            ++*lines;
            if (gone)
                ++*afterGone;
        },
        [finishes](const ProcessRunner::Exit &) { ++*finishes; })
                .launched());
    QTRY_VERIFY(*lines >= 3);
    owner.reset();
    gone = true;
    QTRY_COMPARE_WITH_TIMEOUT(runner.processId(), 0, 15000);
    QTest::qWait(100);
    QCOMPARE(*afterGone, 0);
    QCOMPARE(*finishes, 0);
}

QTEST_GUILESS_MAIN(TestPostedRun)
#include "tst_postedrun.moc"
