/*
 * Checks the crash counting of CrashLoopGuard by letting real child processes die of real signals.
 * crashInChild forks, arms a guard in the child and raises the signal there. The parent then reads
 * the count file, directly or through a fresh guard on the same path, so the file carries the
 * state from one process to the next.
 */
#include <QtTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/CrashLoopGuard.h"

using namespace burb;

namespace {

// A child that arms a guard over `path` and then dies of `signal`; its wait status.
int crashInChild(const QString &path, int signal, bool arm = true)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The guard lives in the child alone, so the test process keeps its own signal handling.
        // The _exit is reached if raise returns, and it keeps the child from running on into the
        // parent's test code.
        CrashLoopGuard guard(path);
        if (arm)
            guard.arm();
        ::raise(signal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker tells a count file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestCrashLoopGuard : public QObject {
    Q_OBJECT
private slots:
    void countsFatalSignalsInARow_data();
    void countsFatalSignalsInARow();
    void unarmedOrClearedCountsNothing();
    void damagedCountReadsAsNone();
};

void TestCrashLoopGuard::countsFatalSignalsInARow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGABRT") << SIGABRT;
    QTest::newRow("SIGSEGV") << SIGSEGV;
    QTest::newRow("SIGBUS") << SIGBUS;
    QTest::newRow("SIGFPE") << SIGFPE;
    QTest::newRow("SIGILL") << SIGILL;
}

void TestCrashLoopGuard::countsFatalSignalsInARow()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString path = dir.path() + "/resume-crashes";
    QVERIFY(CrashLoopGuard(path).allowsResume());

    const int status = crashInChild(path, signal);
    // The process still dies of the signal it got.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal);
    QCOMPARE(contents(path), QByteArray("1"));
    QVERIFY(CrashLoopGuard(path).allowsResume());

    // The second crash in a row raises the stored 1 to 2, and at 2 resuming is refused.
    crashInChild(path, signal);
    QCOMPARE(CrashLoopGuard(path).crashes(), 2);
    QVERIFY(!CrashLoopGuard(path).allowsResume());
}

void TestCrashLoopGuard::unarmedOrClearedCountsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/resume-crashes";
    crashInChild(path, SIGABRT, false);
    QVERIFY(!QFileInfo::exists(path)); // a crash outside the resume window is not counted

    crashInChild(path, SIGABRT);
    CrashLoopGuard guard(path);
    QCOMPARE(guard.crashes(), 1);
    guard.clear(); // a run that went well
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(CrashLoopGuard(path).allowsResume());
    // SIGKILL is not ours to count.
    const pid_t pid = ::fork();
    // SIGKILL cannot be caught, so an armed child has no chance to write a count. The absent file
    // also shows that arming alone does not create it.
    if (pid == 0) {
        CrashLoopGuard child(path);
        child.arm();
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(!QFileInfo::exists(path));
}

void TestCrashLoopGuard::damagedCountReadsAsNone()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/resume-crashes";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("frogs");
    file.close();
    QCOMPARE(CrashLoopGuard(path).crashes(), 0);
}

QTEST_GUILESS_MAIN(TestCrashLoopGuard)
#include "tst_crashloopguard.moc"
