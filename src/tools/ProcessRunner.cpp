#include "ProcessRunner.h"

#include "model/TextTrim.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDeadlineTimer>
#include <QTimer>

#include <csignal>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace burb {

namespace {

constexpr qsizetype maxPartialLine = 65536;
// After SIGTERM, a child that still runs (it ignores both) is killed.
constexpr int killDelayMs = 4000;
// At quit: how long an interrupted child may take to end in order, and then
// how long each group may take to go after SIGTERM.
constexpr int quitGraceMs = 2500;
constexpr int quitWaitMs = 1500;

// Runs in the child between fork and exec. Qt starts the child with vfork
// semantics: the child shares the parent's memory, so only raw system calls
// are allowed here, nothing that allocates or writes anything but the stack.
// The sanitizers are kept out because their bookkeeping writes shared memory.
__attribute__((no_sanitize("address", "undefined"))) void prepareChild(pid_t parent) noexcept
{
    // Own process group, so that a stop also reaches what yt-dlp starts (ffmpeg).
    ::setpgid(0, 0);

    // Ignored signals survive exec; a child of an app started with SIGINT
    // ignored (a background job of a shell) would never see the interrupt.
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGINT, &byDefault, nullptr);
    ::sigaction(SIGTERM, &byDefault, nullptr);
    sigset_t wanted;
    ::sigemptyset(&wanted);
    ::sigaddset(&wanted, SIGINT);
    ::sigaddset(&wanted, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &wanted, nullptr);

#if defined(Q_OS_LINUX)
    // A killed app must not leave yt-dlp downloading on its own.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127); // the parent died before the line above took effect
#else
    (void)parent;
#endif

        // Descriptors the app opened without close-on-exec must not leak into the
        // child. They are marked rather than closed: Qt reports a failed exec over
        // its own close-on-exec pipe, which has to stay open until exec.
#if defined(SYS_close_range)
    constexpr unsigned int cloexecFlag = 1U << 2; // CLOSE_RANGE_CLOEXEC
    if (::syscall(SYS_close_range, 3U, ~0U, cloexecFlag) == 0)
        return;
#endif
    struct rlimit limit { };
    int highest = 4096;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highest = limit.rlim_cur < 65536 ? int(limit.rlim_cur) : 65536;
    for (int fd = 3; fd < highest; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool isNewlineCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Why a program cannot be started, from a look at the file; none when it
// looks runnable.
LaunchFailure::Kind unrunnable(const QString &executable)
{
    const QFileInfo file(executable);
    if (!file.exists())
        return LaunchFailure::Kind::notFound;
    if (file.isDir())
        return LaunchFailure::Kind::isFolder;
    if (!file.isExecutable())
        return LaunchFailure::Kind::notExecutable;
    return LaunchFailure::Kind::none;
}

// The interpreter a script's first line names ("#!/usr/bin/python3 -x"),
// empty for a binary or a line without one.
QString interpreterOf(const QString &executable)
{
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = file.readLine(4096);
    if (!first.startsWith("#!"))
        return {};
    const QByteArray named = first.mid(2).trimmed();
    const qsizetype space = named.indexOf(' ');
    return QString::fromLocal8Bit(space < 0 ? named : named.left(space));
}

// Why a runnable-looking program's exec failed. Told by looking at the files,
// since Qt's text is translated with the user's language.
LaunchFailure launchFailure(const QString &executable, const QString &platformText)
{
    if (const auto look = unrunnable(executable); look != LaunchFailure::Kind::none)
        return {look, {}}; // it changed since the look before the start
    // It exists and may be run, so what may be missing is what runs it: the
    // program named in its first line (python3 for yt-dlp).
    if (const QString interpreter = interpreterOf(executable);
        !interpreter.isEmpty() && unrunnable(interpreter) != LaunchFailure::Kind::none)
        return {LaunchFailure::Kind::noInterpreter, {}};
    return {LaunchFailure::Kind::other, platformText};
}

// Ends the whole group; falls back to the child alone should it have no group.
void signalChild(pid_t pid, int signal)
{
    if (pid <= 0)
        return;
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal);
}

} // namespace

namespace {
// Runs whose child is alive; only touched from the thread that starts them.
std::set<ProcessRunner::Run *> &liveRuns()
{
    static std::set<ProcessRunner::Run *> runs;
    return runs;
}
} // namespace

// One run: the child, its pending output and the handlers. It keeps itself
// alive while the child runs, so dropping the runner neither ends the child
// nor loses its finish. Lives on, and is touched only from, the thread that
// called start().
struct ProcessRunner::Run {
    struct LaterDeleter {
        void operator()(QProcess *process) const { process->deleteLater(); }
    };

    std::unique_ptr<QProcess, LaterDeleter> process{new QProcess};
    LineHandler onLine;
    FinishHandler onFinish;
    QByteArray pending;
    pid_t pid = 0;
    bool cancelled = false;
    bool running = false;
    std::shared_ptr<Run> self;

    ~Run() { liveRuns().erase(this); }

    // Takes complete lines off the front one at a time, so that a handler
    // that spins an event loop cannot reorder what follows.
    void deliverLines()
    {
        for (;;) {
            const qsizetype lf = pending.indexOf('\n');
            if (lf < 0)
                break;
            const QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            if (line.isEmpty())
                continue;
            if (onLine)
                onLine(trimmedWhere(QString::fromUtf8(line), isNewlineCharacter));
        }
        // A line without end must not grow without bound. The piece ends
        // before a character the read cut in two; its bytes wait for the rest.
        if (pending.size() > maxPartialLine) {
            const qsizetype whole = wholeCharacters(pending);
            const QByteArray rest = pending.mid(whole);
            pending.truncate(whole);
            deliverRemainder();
            pending = rest;
        }
    }

    // How many leading bytes of `bytes` end with a whole UTF-8 character.
    static qsizetype wholeCharacters(const QByteArray &bytes)
    {
        const qsizetype end = bytes.size();
        qsizetype lead = end;
        // A character is at most 4 bytes: a lead byte and up to 3 that continue it.
        while (lead > 0 && end - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead == 0)
            return end;
        const uchar first = uchar(bytes[lead - 1]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        return end - (lead - 1) < length ? lead - 1 : end;
    }

    void deliverRemainder()
    {
        if (pending.isEmpty())
            return;
        const QString text = QString::fromUtf8(pending);
        pending.clear();
        if (onLine)
            onLine(text);
    }

    void readAvailable()
    {
        pending += process->readAllStandardOutput();
        deliverLines();
    }

    void finish() { deliverExit(process->exitCode(), {}); } // the signal number after a CrashExit

    void failedToStart(const QString &executable)
    {
        pending.clear();
        deliverExit(-1, launchFailure(executable, process->errorString()));
    }

    void deliverExit(int code, const LaunchFailure &failure)
    {
        if (!running)
            return;
        if (failure.launched()) {
            readAvailable();
            deliverRemainder();
        }
        running = false;
        liveRuns().erase(this);
        const Exit exit{code, cancelled, failure};
        FinishHandler handler = std::move(onFinish);
        onFinish = nullptr;
        onLine = nullptr;
        // Stay alive until this function returns, even if nobody else holds us.
        const std::shared_ptr<Run> keep = std::move(self);
        if (handler)
            handler(exit);
    }
};

ProcessRunner::ProcessRunner() = default;

ProcessRunner::~ProcessRunner() = default;

LaunchFailure ProcessRunner::start(const QString &executable, const QStringList &arguments,
    const QProcessEnvironment &environment, LineHandler onLine, FinishHandler onFinish, std::function<void()> onStarted)
{
    auto run = std::make_shared<Run>();
    run->onLine = std::move(onLine);
    run->onFinish = std::move(onFinish);

    QProcess *process = run->process.get();
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] { prepareChild(parent); });

    if (const auto why = unrunnable(executable); why != LaunchFailure::Kind::none)
        return {why, {}};

    // Raw pointers: the connections die with the process, which dies with the run.
    Run *raw = run.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [raw] { raw->readAvailable(); });
    QObject::connect(process, &QProcess::finished, process, [raw] { raw->finish(); });
    if (onStarted)
        QObject::connect(process, &QProcess::started, process, [raw, onStarted] {
            if (raw->running)
                onStarted();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [raw, executable](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            raw->failedToStart(executable);
    });

    // No wait for the exec: the pid is known once forked, and a failed exec
    // arrives as FailedToStart from the event loop.
    run->running = true;
    run->self = run;
    liveRuns().insert(run.get());
    process->start(QIODevice::ReadOnly);
    run->pid = pid_t(process->processId());
    m_cancelledWhileIdle = false;
    m_run = std::move(run);
    return {};
}

void ProcessRunner::stop(int terminateAfterMs)
{
    if (!m_run) {
        m_cancelledWhileIdle = true;
        return;
    }
    m_run->cancelled = true;
    if (!m_run->running || m_run->process->state() == QProcess::NotRunning)
        return;

    // SIGINT lets yt-dlp stop in order and keep its partial files; SIGTERM
    // follows in case it does not, and SIGKILL for a child that ignores both,
    // which would otherwise keep the app stopping for ever.
    const pid_t pid = m_run->pid;
    signalChild(pid, SIGINT);
    QProcess *process = m_run->process.get();
    QTimer::singleShot(std::max(0, terminateAfterMs), process, [process, pid] {
        if (process->state() == QProcess::NotRunning)
            return;
        signalChild(pid, SIGTERM);
        QTimer::singleShot(killDelayMs, process, [process, pid] {
            if (process->state() != QProcess::NotRunning)
                signalChild(pid, SIGKILL);
        });
    });
}

qint64 ProcessRunner::processId() const
{
    return m_run && m_run->running ? qint64(m_run->pid) : 0;
}

void ProcessRunner::endAll()
{
    // Held here, and deaf from now on: a child that ends during the waits
    // below must neither call a handler nor free its run under this loop.
    std::vector<std::shared_ptr<Run>> held;
    const std::set<Run *> runs = liveRuns();
    for (Run *run : runs) {
        held.push_back(run->self);
        run->process->disconnect();
    }
    // A child already interrupted by a stop gets a moment to end in order
    // (yt-dlp writes down where it was) before the termination request.
    QDeadlineTimer grace(quitGraceMs);
    for (Run *run : runs) {
        if (run->cancelled && run->process->state() != QProcess::NotRunning)
            run->process->waitForFinished(int(std::max<qint64>(1, grace.remainingTime())));
    }
    for (Run *run : runs)
        signalChild(run->pid, SIGTERM);
    for (Run *run : runs) {
        QProcess *process = run->process.get();
        if (!process->waitForFinished(quitWaitMs)) {
            signalChild(run->pid, SIGKILL);
            process->waitForFinished(quitWaitMs);
        }
        run->running = false;
        run->onLine = nullptr;
        run->onFinish = nullptr;
        liveRuns().erase(run);
    }
    // Released last: a run may be what keeps itself alive. Its process goes
    // now, not later: no event loop may run again to delete it.
    for (Run *run : runs) {
        const std::shared_ptr<Run> keep = std::move(run->self);
        delete run->process.release();
    }
}

int ProcessRunner::liveCount()
{
    return int(liveRuns().size());
}

} // namespace burb
