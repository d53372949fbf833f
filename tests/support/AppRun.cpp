/*
 * Runs the application under test as a child process with its own home, environment and output
 * files. start() prepares everything that needs memory, then forks, and becomeApp() takes the
 * child to execve. isRunning() is the one place that reaps the child and notes how it ended;
 * waitForExit() polls it, and sendSignal() and kill() go by the flag it sets. The error output is
 * read back from the file that start() chose.
 */
#include "AppRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace burbtest {

namespace {

// Runs between fork and exec: system calls only, the parent may have threads.
[[noreturn]] void becomeApp(pid_t parent, const char *program, char *const *argv, char *const *envp,
    const char *outPath, const char *errPath) noexcept
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers a parent that dies after the prctl call. If it died before that, the
    // parent id has already changed, and the child must leave by itself.
    if (::getppid() != parent)
        ::_exit(127);
    // Ignored signals stay ignored across exec, so whatever the test process set must be undone
    // here.
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    ::sigemptyset(&byDefault.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGQUIT})
        ::sigaction(number, &byDefault, nullptr);
    // The blocked signal mask is inherited across exec as well.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The same code as for a failed execve, so 127 can mean any failure before the application
    // ran.
    if (in < 0 || out < 0 || err < 0)
        ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
#if defined(SYS_close_range)
    // The test's own descriptors stay with the test.
    ::syscall(SYS_close_range, 3U, ~0U, 1U << 2 /* CLOSE_RANGE_CLOEXEC */);
#endif
    ::execve(program, argv, envp);
    ::_exit(127);
}

} // namespace

AppRun::AppRun(QString executable, QString home) : m_executable(std::move(executable)), m_home(std::move(home)) { }

AppRun::~AppRun()
{
    // Can block for up to ten seconds while the child is reaped.
    kill();
}

QString AppRun::statePath(const QString &home)
{
    // Holds because environment() removes XDG_DATA_HOME, which makes the data directory fall back
    // to the one under HOME.
    return home + QStringLiteral("/.local/share/BurbletMaravel/state.json");
}

QProcessEnvironment AppRun::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    // These would lead the application out of the test's home or to the session's real bus.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
             "DBUS_SESSION_BUS_ADDRESS", "BURBLET_NETWORK_PROBE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#ifdef BURB_TESTS_DIR
    // Options already set are kept: "verbosity=1" becomes "verbosity=1:suppressions=…", and a
    // suppressions file of the caller's wins.
    if (!env.value(QStringLiteral("LSAN_OPTIONS")).contains(QLatin1String("suppressions="))) {
        QString options = env.value(QStringLiteral("LSAN_OPTIONS"));
        if (!options.isEmpty())
            options += QLatin1Char(':');
        env.insert(
            QStringLiteral("LSAN_OPTIONS"), options + QStringLiteral("suppressions=" BURB_TESTS_DIR "/lsan.supp"));
    }
#endif
    // Comes last, so a test can override any value set above.
    for (const QString &name : m_extra.keys())
        env.insert(name, m_extra.value(name));
    return env;
}

bool AppRun::start(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_pid > 0)
        return fail(QStringLiteral("started before"));
    const QString runtime = m_home + QStringLiteral("/run");
    // mkpath also succeeds when the directory exists; a runtime directory must be accessible to
    // its owner alone.
    if (!QDir().mkpath(runtime) || ::chmod(QFile::encodeName(runtime).constData(), 0700) != 0)
        return fail(QStringLiteral("cannot make ") + runtime);

    // Every start writes its own files, so earlier runs' reports stay readable.
    int serial = 0;
    // Takes the first free number: with app-1.stderr present, this run writes app-2.stderr and
    // app-2.stdout.
    do {
        m_stderrPath = m_home + QStringLiteral("/app-%1.stderr").arg(++serial);
    } while (QFile::exists(m_stderrPath));
    const QByteArray outPath = QFile::encodeName(m_home + QStringLiteral("/app-%1.stdout").arg(serial));
    const QByteArray errPath = QFile::encodeName(m_stderrPath);

    const QByteArray program = QFile::encodeName(m_executable);
    QList<QByteArray> arguments{program};
    for (const QString &argument : std::as_const(m_arguments))
        arguments << argument.toLocal8Bit();
    // The pointers lead into the byte arrays, which must stay alive and unchanged until the fork.
    // The child cannot build them, since allocating there could deadlock.
    std::vector<char *> argv;
    for (const QByteArray &argument : std::as_const(arguments))
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const QProcessEnvironment env = environment();
    QList<QByteArray> variables;
    for (const QString &name : env.keys())
        variables << (name + QLatin1Char('=') + env.value(name)).toLocal8Bit();
    std::vector<char *> envp;
    for (const QByteArray &variable : std::as_const(variables))
        envp.push_back(const_cast<char *>(variable.constData()));
    envp.push_back(nullptr);

    // Taken before the fork, for the child to compare with its parent id.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (pid == 0)
        becomeApp(parent, program.constData(), argv.data(), envp.data(), outPath.constData(), errPath.constData());
    // Also here, so that the group exists before anyone signals it.
    ::setpgid(pid, pid);
    m_pid = pid;
    m_exited = false;
    return true;
}

bool AppRun::isRunning()
{
    if (m_pid <= 0 || m_exited)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return true;
    // Set even when waitpid fails; the code and signal then keep their earlier values.
    m_exited = true;
    if (done == m_pid) {
        // An exit with 3 gives code 3 and signal 0; death by SIGKILL gives code -1 and signal 9.
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return false;
}

bool AppRun::waitForExit(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool AppRun::sendSignal(int number)
{
    // Reaches the application alone, not its group. Until it is reaped its pid cannot be reused.
    return m_pid > 0 && !m_exited && ::kill(m_pid, number) == 0;
}

void AppRun::kill()
{
    if (m_pid <= 0)
        return;
    // The group outlives its leader when children stay in it.
    ::kill(-m_pid, SIGKILL);
    if (!m_exited) {
        ::kill(m_pid, SIGKILL);
        // Reaps the child, so that no zombie is left.
        waitForExit(10000);
    }
}

QString AppRun::stderrText() const
{
    QFile file(m_stderrPath);
    // Also the way out when nothing was started and there is no file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

QString AppRun::sanitizerErrors() const
{
    const QString text = stderrText();
    qsizetype first = -1;
    for (const char *mark :
        {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"}) {
        const qsizetype at = text.indexOf(QLatin1String(mark));
        // Keeps the earliest mark whatever the order of the list: hits at 900 and 400 give 400.
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first < 0 ? QString() : text.mid(first, 6000);
}

} // namespace burbtest
