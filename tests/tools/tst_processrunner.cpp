#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "tools/ProcessRunner.h"

using namespace burb;

namespace {

// Everything a run reported, shared with the callbacks so that it outlives
// the runner.
struct Capture {
    QStringList lines;
    int finishes = 0;
    int code = -1;
    bool cancelled = false;
    LaunchFailure launchFailure;
    bool offMainThread = false;
    bool lineAfterFinish = false;
    qint64 finishedAtMs = -1;
    QElapsedTimer clock;
};

LaunchFailure startCapturing(ProcessRunner &runner, const QString &executable, const QStringList &arguments,
    const std::shared_ptr<Capture> &capture,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    capture->clock.start();
    return runner.start(
        executable, arguments, environment,
        [capture](const QString &line) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                capture->offMainThread = true;
            if (capture->finishes > 0)
                capture->lineAfterFinish = true;
            capture->lines << line;
        },
        [capture](const ProcessRunner::Exit &exit) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                capture->offMainThread = true;
            ++capture->finishes;
            capture->code = exit.code;
            capture->cancelled = exit.cancelled;
            capture->launchFailure = exit.launchFailure;
            capture->finishedAtMs = capture->clock.elapsed();
        });
}

// A process counts as gone once it no longer exists or is a zombie that
// nobody has reaped yet.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The stat line has the form "pid (name) state ...", and the name may itself hold spaces and
    // parentheses. Searching for the last one handles that: in "42 (a) b) S 1" it finds the one
    // after b, and the state S is two characters further on.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return false;
    const char state = text.at(close + 2);
    // Z is a zombie and X a dead process. Counting a zombie as gone matters for orphans, whose new
    // parent may take a while to reap them.
    return state != 'Z' && state != 'X';
}

QString readlinkText(const QString &path)
{
    return QFile::symLinkTarget(path);
}

// The helper mode of this binary: start a child through a runner, print its
// lines, and wait to be killed.
int runOrphanHelper(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessRunner runner;
    const auto started = runner.start(
        QStringLiteral("/bin/sh"), {QString::fromLocal8Bit(argv[2])}, QProcessEnvironment::systemEnvironment(),
        [](const QString &line) {
            std::fputs(line.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        },
        [](const ProcessRunner::Exit &) { QCoreApplication::exit(0); });
    if (!started.launched())
        return 3;
    return app.exec();
}

} // namespace

class TestProcessRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void lines_data();
    void lines();
    void overlongLineFlushedUntrimmed();
    void overlongLineKeepsCharactersWhole();
    void environmentArgumentsAndInheritance_data();
    void environmentArgumentsAndInheritance();

    void exitStatus_data();
    void exitStatus();
    void stopInterrupts();
    void stopEscalatesToTerminate();
    void stopEscalatesToKill();
    void endAllEndsEveryGroupAndReleasesRuns();
    void endAllWhileAStoppedChildEndsInOrder();
    void stopAfterExitOnlySetsFlag();
    void startResetsCancelled();
    void failedStart_data();
    void failedStart();

    void stopReachesGrandchild();
    void stopWorksWhenParentIgnoresInterrupt_data();
    void stopWorksWhenParentIgnoresInterrupt();
    void noInheritedDescriptors();
    void childDiesWithKilledParent();
    void droppedRunnerStillFinishes();

private:
    QString writeScript(const QString &name, const QByteArray &body);
    QTemporaryDir m_dir;
};

// Writes an executable shell script into the temporary folder and returns its path, or an empty
// path if the file cannot be opened. Truncating lets the rows of a data-driven test reuse one name
// without leftovers of a longer earlier script.
QString TestProcessRunner::writeScript(const QString &name, const QByteArray &body)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    // Closed before anything runs it: Linux can refuse to execute a file that is still open for
    // writing, and the body has to be flushed to disk by then.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void TestProcessRunner::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestProcessRunner::lines_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("blank lines are skipped") << QByteArray(R"(printf 'a\n\nb\n')") << QStringList{"a", "b"};
    QTest::newRow("only line feeds") << QByteArray(R"(printf '\n\n\n')") << QStringList{};
    // The b has no line feed after it, so it can only be delivered once the output ends.
    QTest::newRow("CR LF trimmed, last part at end of file")
        << QByteArray(R"(printf 'a\r\nb')") << QStringList{"a", "b"};
    // Trimming belongs to lines that ended with a line feed. What is left over at the end of the
    // output keeps its CRs on both sides.
    QTest::newRow("remainder at end of file is not trimmed")
        << QByteArray(R"(printf 'a\n\rb\r')") << QStringList{"a", "\rb\r"};
    // Being blank is judged before trimming: "\r" is not empty, so it is delivered and then
    // trimmed to "", while a bare line feed gives nothing at all.
    QTest::newRow("a line of only CR is delivered empty")
        << QByteArray(R"(printf 'x\n\r\ny\n')") << QStringList{"x", "", "y"};
    QTest::newRow("inner CR and spaces stay") << QByteArray(R"(printf ' a\rb \n')") << QStringList{" a\rb "};
    // The octal bytes are the UTF-8 forms of U+0085, U+2028 and U+2029, with a vertical tab and a
    // form feed among them. Those around x and y at the ends go; the three between x and y stay.
    QTest::newRow("unicode line ends trimmed at both ends")
        << QByteArray(R"(printf '\302\205\342\200\250\013x\342\200\251\014\302\205y\342\200\251\n')")
        << QStringList{QStringLiteral("x\u2029\u000C\u0085y")};
    // The byte 0xFF cannot occur in valid UTF-8, so it is replaced, and the text around it
    // survives.
    QTest::newRow("invalid UTF-8 becomes U+FFFD")
        << QByteArray(R"(printf 'a\377b\n')") << QStringList{QStringLiteral("a\uFFFDb")};
    QTest::newRow("multibyte text") << QByteArray("printf '\xd0\xba\xd0\xb2\xd0\xb0 \xf0\x9f\x90\xb8\\n'")
                                    << QStringList{QStringLiteral("ква 🐸")};
    // The order can be relied on if both streams share one channel. With a pipe for each, nothing
    // would settle whether err1 or out2 is read first. The last part also covers a standard error
    // that ends without a line feed.
    QTest::newRow("standard error interleaved in write order")
        << QByteArray("echo out1\necho err1 >&2\necho out2\necho err2 >&2\nprintf 'tail' >&2")
        << QStringList{"out1", "err1", "out2", "err2", "tail"};
}

void TestProcessRunner::lines()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);

    const QString script = writeScript(QStringLiteral("lines.sh"), body);
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    const auto started = startCapturing(runner, script, {}, capture);
    QVERIFY2(started.launched(), qPrintable(started.platformText));
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->lines, expected);
    QCOMPARE(capture->code, 0);
    QCOMPARE(capture->cancelled, false);
    QVERIFY(!capture->offMainThread);
    QVERIFY(!capture->lineAfterFinish);
}

void TestProcessRunner::overlongLineFlushedUntrimmed()
{
    // One write of 100000 bytes without a line feed, then, after a pause, the
    // rest of the line. The CRs at both ends show the piece is not trimmed.
    const QByteArray body = R"(exec /usr/bin/python3 -c '
import sys, time
sys.stdout.buffer.write(b"\r" + b"x" * 99998 + b"\r")
sys.stdout.flush()
time.sleep(1.0)
sys.stdout.buffer.write(b"tail\r\n")
')";
    const QString script = writeScript(QStringLiteral("long.sh"), body);
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 20000);

    QCOMPARE(capture->lines.size(), 2);
    const QString piece = capture->lines.at(0);
    QCOMPARE(piece.size(), 100000);
    QVERIFY(piece.startsWith(QLatin1Char('\r')));
    QVERIFY(piece.endsWith(QLatin1Char('\r')));
    QCOMPARE(piece.count(QLatin1Char('x')), 99998);
    QCOMPARE(capture->lines.at(1), QStringLiteral("tail"));
}

// A long line of Cyrillic (a list's titles) written in two parts, the first
// ending inside a character: the pieces join up to the text as written.
void TestProcessRunner::overlongLineKeepsCharactersWhole()
{
    const QByteArray body = R"(exec /usr/bin/python3 -c '
import sys, time
text = ("ква" * 20000).encode()
sys.stdout.buffer.write(text[:70001])
sys.stdout.flush()
time.sleep(1.0)
sys.stdout.buffer.write(text[70001:] + b"\n")
')";
    const QString script = writeScript(QStringLiteral("cyrillic.sh"), body);
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 20000);
    QVERIFY(capture->lines.size() >= 2); // it did come in pieces
    const QString joined = capture->lines.join(QString());
    QVERIFY(!joined.contains(QChar(QChar::ReplacementCharacter)));
    QCOMPARE(joined, QStringLiteral("ква").repeated(20000));
}

void TestProcessRunner::environmentArgumentsAndInheritance_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value entries; the child gets exactly these
    QTest::addColumn<QStringList>("expected");

    // An exact match also catches variables of the test process that slip through to the child.
    QTest::newRow("environment is exactly the given one")
        << "/usr/bin/env" << QStringList{} << QStringList{"ONLY=1", "SECOND=two words"}
        << QStringList{"ONLY=1", "SECOND=two words"};
    QTest::newRow("empty environment") << "/usr/bin/env" << QStringList{} << QStringList{} << QStringList{};
    // printf repeats its format for each further argument, so five arguments give five lines. A
    // shell on the way would have expanded $HOME and the star and split "a b"; the empty argument
    // must survive as a bare "|".
    QTest::newRow("arguments reach the child without a shell")
        << "/usr/bin/printf" << QStringList{"%s|\\n", "$HOME", "a b", "*", "", "-- x"} << QStringList{}
        << QStringList{"$HOME|", "a b|", "*|", "|", "-- x|"};
    // The -P option prints the path with symbolic links resolved, so the expected value has to be
    // the canonical path too.
    QTest::newRow("working directory is inherited")
        << "/bin/pwd" << QStringList{"-P"} << QStringList{} << QStringList{QDir::current().canonicalPath()};
    // The expected target is read from this process's own descriptor 0 when the row is built, so
    // the row does not depend on what the test was started with.
    QTest::newRow("standard input is inherited")
        << "/usr/bin/readlink" << QStringList{"/proc/self/fd/0"} << QStringList{}
        << QStringList{readlinkText(QStringLiteral("/proc/self/fd/0"))};
}

void TestProcessRunner::environmentArgumentsAndInheritance()
{
    QFETCH(QString, executable);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, expected);

    QProcessEnvironment env;
    for (const QString &entry : std::as_const(environment)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, executable, arguments, capture, env).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QStringList lines = capture->lines;
    if (executable.endsWith(QLatin1String("env"))) {
        lines.sort();
        expected.sort();
    }
    QCOMPARE(lines, expected);
    QCOMPARE(capture->code, 0);
}

void TestProcessRunner::exitStatus_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");

    QTest::newRow("success") << QByteArray("exit 0") << 0;
    QTest::newRow("failure 3") << QByteArray("exit 3") << 3;
    QTest::newRow("failure 255") << QByteArray("exit 255") << 255;
    // A script that signals itself with $$ dies of that signal, and the signal number appears in
    // the same field that holds an ordinary exit status.
    QTest::newRow("ended by SIGTERM") << QByteArray("kill -TERM $$") << int(SIGTERM);
    QTest::newRow("ended by SIGKILL") << QByteArray("kill -KILL $$") << int(SIGKILL);
    QTest::newRow("ended by SIGUSR1") << QByteArray("echo before\nkill -USR1 $$\necho never") << int(SIGUSR1);
}

void TestProcessRunner::exitStatus()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);

    const QString script = writeScript(QStringLiteral("status.sh"), body);
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->code, code);
    QCOMPARE(capture->cancelled, false);
    QVERIFY(!capture->lines.contains(QStringLiteral("never")));
    QTest::qWait(100);
    QCOMPARE(capture->finishes, 1);
}

void TestProcessRunner::stopInterrupts()
{
    const QString script = writeScript(QStringLiteral("interruptible.sh"), "echo ready\nexec sleep 60");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->lines, QStringList{"ready"}, 15000);
    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->code, int(SIGINT)); // the interrupt, not the later SIGTERM
    QCOMPARE(capture->cancelled, true);
    runner.stop(); // again, after the end: harmless
    QTest::qWait(100);
    QCOMPARE(capture->finishes, 1);
}

void TestProcessRunner::stopEscalatesToTerminate()
{
    const QString script
        = writeScript(QStringLiteral("stubborn.sh"), "trap '' INT\necho ready\nwhile :; do sleep 0.2; done");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->lines, QStringList{"ready"}, 15000);
    QElapsedTimer sinceStop;
    sinceStop.start();
    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 20000);
    const qint64 elapsed = sinceStop.elapsed();
    QCOMPARE(capture->code, int(SIGTERM));
    QCOMPARE(capture->cancelled, true);
    QVERIFY2(elapsed >= 3500 && elapsed <= 8000, qPrintable(QString::number(elapsed)));
}

// A child that ignores both the interrupt and the termination request must not
// keep the stop waiting for ever; what it started goes with it.
void TestProcessRunner::stopEscalatesToKill()
{
    const QString script = writeScript(QStringLiteral("deaf.sh"),
        "trap '' INT TERM\n(trap '' INT TERM; exec sleep 120) &\necho $!\n"
        "while :; do sleep 0.2; done");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->lines.size(), 1, 15000);
    const qint64 grandchild = capture->lines.first().toLongLong();
    QVERIFY(processAlive(grandchild));
    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 30000);
    QCOMPARE(capture->code, int(SIGKILL));
    QCOMPARE(capture->cancelled, true);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(grandchild), 5000);
}

// At quit every child's whole group ends at once, whatever it ignores, and
// nothing is left behind: no run, no process, no handler call.
void TestProcessRunner::endAllEndsEveryGroupAndReleasesRuns()
{
    const QString deaf = writeScript(QStringLiteral("deaf2.sh"),
        "trap '' INT TERM\n(trap '' INT TERM; exec sleep 120) &\necho $!\n"
        "while :; do sleep 0.2; done");
    const QString plain = writeScript(QStringLiteral("plain.sh"), "sleep 120 &\necho $!\nwait");
    auto first = std::make_shared<Capture>();
    auto second = std::make_shared<Capture>();
    auto kept = std::make_unique<ProcessRunner>();
    {
        ProcessRunner dropped; // its run keeps itself alive
        QVERIFY(startCapturing(dropped, deaf, {}, first).launched());
        QVERIFY(startCapturing(*kept, plain, {}, second).launched());
        QTRY_COMPARE_WITH_TIMEOUT(first->lines.size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(second->lines.size(), 1, 15000);
    }
    const qint64 a = first->lines.first().toLongLong();
    const qint64 b = second->lines.first().toLongLong();
    QVERIFY(processAlive(a) && processAlive(b));
    QCOMPARE(ProcessRunner::liveCount(), 2);

    ProcessRunner::endAll();
    QCOMPARE(ProcessRunner::liveCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(a) && !processAlive(b), 5000);
    kept.reset();
    QTest::qWait(100);
    QCOMPARE(first->finishes, 0);
    QCOMPARE(second->finishes, 0);
}

// The quit's usual case: the download was just stopped, and its child ends
// in order during the quit's grace wait. Its run must not be freed under
// the quit, nor its handler called.
void TestProcessRunner::endAllWhileAStoppedChildEndsInOrder()
{
    const QString orderly = writeScript(
        QStringLiteral("orderly.sh"), "trap 'sleep 0.3; exit 1' INT\necho ready\nwhile :; do sleep 0.05; done");
    auto capture = std::make_shared<Capture>();
    {
        ProcessRunner dropped; // as a session's runner, gone with its controller
        QVERIFY(startCapturing(dropped, orderly, {}, capture).launched());
        QTRY_COMPARE_WITH_TIMEOUT(capture->lines.size(), 1, 15000);
        dropped.stop();
    }
    ProcessRunner::endAll();
    QCOMPARE(ProcessRunner::liveCount(), 0);
    QTest::qWait(100);
    QCOMPARE(capture->finishes, 0);
}

void TestProcessRunner::stopAfterExitOnlySetsFlag()
{
    const QString script = writeScript(QStringLiteral("quick.sh"), "echo done");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->cancelled, false);
    runner.stop();
    QTest::qWait(200);
    QCOMPARE(capture->finishes, 1);
    QCOMPARE(capture->lines, QStringList{"done"});
}

void TestProcessRunner::startResetsCancelled()
{
    const QString script = writeScript(QStringLiteral("again.sh"), "echo ready\nexec sleep 60");
    ProcessRunner runner;
    runner.stop(); // idle: nothing to stop

    auto first = std::make_shared<Capture>();
    QVERIFY(startCapturing(runner, script, {}, first).launched());
    QTRY_COMPARE_WITH_TIMEOUT(first->lines, QStringList{"ready"}, 15000);
    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(first->finishes, 1, 15000);
    QCOMPARE(first->cancelled, true);

    // The same runner, started again, reports its new run as not cancelled.
    const QString quick = writeScript(QStringLiteral("again2.sh"), "exit 4");
    auto second = std::make_shared<Capture>();
    QVERIFY(startCapturing(runner, quick, {}, second).launched());
    QTRY_COMPARE_WITH_TIMEOUT(second->finishes, 1, 15000);
    QCOMPARE(second->code, 4);
    QCOMPARE(second->cancelled, false);
    QCOMPARE(first->finishes, 1);
}

void TestProcessRunner::failedStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<LaunchFailure::Kind>("reason");
    QTest::newRow("missing file") << "missing" << LaunchFailure::Kind::notFound;
    QTest::newRow("not executable") << "plain" << LaunchFailure::Kind::notExecutable;
    QTest::newRow("a folder") << "folder" << LaunchFailure::Kind::isFolder;
    QTest::newRow("missing interpreter") << "interpreter" << LaunchFailure::Kind::noInterpreter;
}

void TestProcessRunner::failedStart()
{
    QFETCH(QString, kind);
    QFETCH(LaunchFailure::Kind, reason);

    QString path = m_dir.filePath(QStringLiteral("no-such-tool"));
    if (kind == QLatin1String("interpreter")) {
        path = m_dir.filePath(QStringLiteral("zipapp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/nonexistent/python3\nprint('x')\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    if (kind == QLatin1String("plain")) {
        path = writeScript(QStringLiteral("plain.sh"), "echo should not run");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("folder")) {
        path = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(path));
    }

    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    const auto started = startCapturing(runner, path, {}, capture);
    if (kind == QLatin1String("interpreter")) {
        // Only the exec can tell, and the start does not wait for it: the
        // failure arrives as a finish that never launched.
        QVERIFY(started.launched());
        QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
        QCOMPARE(capture->launchFailure.kind, reason);
        QCOMPARE(ProcessRunner::liveCount(), 0);
        QTest::qWait(300);
        QCOMPARE(capture->finishes, 1);
    } else {
        QVERIFY(!started.launched());
        QCOMPARE(started.kind, reason);
        runner.stop();
        QTest::qWait(300);
        QCOMPARE(capture->finishes, 0);
    }
    QVERIFY(capture->lines.isEmpty());
    capture->finishes = 0;

    // The runner stays usable.
    const QString good = writeScript(QStringLiteral("good.sh"), "echo fine");
    auto next = std::make_shared<Capture>();
    QVERIFY(startCapturing(runner, good, {}, next).launched());
    QTRY_COMPARE_WITH_TIMEOUT(next->finishes, 1, 15000);
    QCOMPARE(next->lines, QStringList{"fine"});
    QCOMPARE(next->cancelled, false);
    QVERIFY(next->launchFailure.launched());
    QCOMPARE(capture->finishes, 0);
}

void TestProcessRunner::stopReachesGrandchild()
{
    // The grandchild runs in the foreground of the child and prints its pid.
    const QString script = writeScript(QStringLiteral("family.sh"), "sh -c 'echo $$; exec sleep 60'\necho after");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    QVERIFY(startCapturing(runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->lines.size(), 1, 15000);
    bool ok = false;
    const qint64 grandchild = capture->lines.at(0).toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(processAlive(grandchild));

    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->cancelled, true);
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(grandchild), 3000);
    if (processAlive(grandchild))
        ::kill(pid_t(grandchild), SIGKILL);
}

void TestProcessRunner::stopWorksWhenParentIgnoresInterrupt_data()
{
    QTest::addColumn<bool>("block");
    QTest::newRow("SIGINT and SIGTERM ignored") << false;
    QTest::newRow("SIGINT and SIGTERM blocked") << true;
}

void TestProcessRunner::stopWorksWhenParentIgnoresInterrupt()
{
    QFETCH(bool, block);

    const QString script = writeScript(QStringLiteral("inherits.sh"), "echo ready\nexec sleep 60");
    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;

    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    sigset_t oldMask;
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldInt { };
    struct sigaction oldTerm { };
    if (block) {
        QCOMPARE(pthread_sigmask(SIG_BLOCK, &both, &oldMask), 0);
    } else {
        QCOMPARE(sigaction(SIGINT, &ignore, &oldInt), 0);
        QCOMPARE(sigaction(SIGTERM, &ignore, &oldTerm), 0);
    }
    const auto started = startCapturing(runner, script, {}, capture);
    if (block) {
        pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    } else {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
    QVERIFY(started.launched());

    QTRY_COMPARE_WITH_TIMEOUT(capture->lines, QStringList{"ready"}, 15000);
    runner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->code, int(SIGINT));
    QCOMPARE(capture->cancelled, true);
}

void TestProcessRunner::noInheritedDescriptors()
{
    // Descriptors opened the old way, without close-on-exec.
    const QString path = m_dir.filePath(QStringLiteral("leaky.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const int leakyFile = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(leakyFile > 2);
    int leakyPipe[2] = {-1, -1};
    QCOMPARE(::pipe(leakyPipe), 0);
    QCOMPARE(::fcntl(leakyFile, F_GETFD) & FD_CLOEXEC, 0);
    QCOMPARE(::fcntl(leakyPipe[1], F_GETFD) & FD_CLOEXEC, 0);

    auto capture = std::make_shared<Capture>();
    ProcessRunner runner;
    const auto started = startCapturing(runner, QStringLiteral("/bin/ls"), {"-l", "/proc/self/fd"}, capture);
    ::close(leakyFile);
    ::close(leakyPipe[0]);
    ::close(leakyPipe[1]);
    QVERIFY(started.launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->code, 0);

    // Only the standard three, and the folder handle ls opens for itself.
    static const QRegularExpression entry(QStringLiteral(R"((\d+) -> (.*)$)"));
    QList<int> standard;
    for (const QString &line : std::as_const(capture->lines)) {
        const auto match = entry.match(line);
        if (!match.hasMatch())
            continue;
        const int fd = match.captured(1).toInt();
        if (fd <= 2) {
            standard << fd;
            continue;
        }
        QVERIFY2(match.captured(2).startsWith(QLatin1String("/proc/")), qPrintable(line));
    }
    QCOMPARE(standard, (QList<int>{0, 1, 2}));
}

void TestProcessRunner::childDiesWithKilledParent()
{
    // After the exec the printed pid belongs to sleep, so the test can follow the child without
    // help from the helper.
    const QString script = writeScript(QStringLiteral("orphan.sh"), "echo $$\nexec sleep 60");
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same binary again; main recognises the option and hands the script to
    // runOrphanHelper.
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--orphan-helper"), script});
    QVERIFY(helper.waitForStarted(15000));
    QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine(), 30000);
    bool ok = false;
    const qint64 child = helper.readLine().trimmed().toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY(processAlive(child));

    ::kill(pid_t(helper.processId()), SIGKILL);
    // SIGKILL gives the helper no chance to run any code, so the child's end cannot rest on a
    // destructor or a handler in the helper.
    QVERIFY(helper.waitForFinished(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(child), 5000);
    if (processAlive(child))
        ::kill(pid_t(child), SIGKILL);
}

void TestProcessRunner::droppedRunnerStillFinishes()
{
    const QString script = writeScript(QStringLiteral("outlives.sh"), "echo one\nsleep 1\necho two\nexit 7");
    auto capture = std::make_shared<Capture>();
    auto runner = std::make_unique<ProcessRunner>();
    QVERIFY(startCapturing(*runner, script, {}, capture).launched());
    QTRY_COMPARE_WITH_TIMEOUT(capture->lines, QStringList{"one"}, 15000);
    runner.reset();
    QTRY_COMPARE_WITH_TIMEOUT(capture->finishes, 1, 15000);
    QCOMPARE(capture->lines, (QStringList{"one", "two"}));
    QCOMPARE(capture->code, 7);
    QCOMPARE(capture->cancelled, false);
    QVERIFY(!capture->offMainThread);
}

int main(int argc, char *argv[])
{
    // Checked before the test framework sees the arguments, since it would reject the unknown
    // option. This choice is the reason for a hand-written main.
    if (argc == 3 && qstrcmp(argv[1], "--orphan-helper") == 0)
        return runOrphanHelper(argc, argv);
    QCoreApplication app(argc, argv);
    TestProcessRunner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processrunner.moc"
