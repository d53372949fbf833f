#include "CrashLoopGuard.h"

#include <QFile>

#include <array>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace burb {

namespace {

constexpr std::array<int, 5> fatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Prepared before arming: the handler may only make async-signal-safe calls.
char crashFile[4096];
char nextCount[16];
size_t nextCountSize = 0;
struct sigaction previous[fatalSignals.size()];

void noteCrash(int signal)
{
    const int fd = ::open(crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, nextCount, nextCountSize);
        ::close(fd);
    }
    // Die of the same signal, as without the guard (a core dump, the exit status).
    struct sigaction fallback {};
    // The signal is blocked while its own handler runs, so the raise below stays pending and ends
    // the process once the handler returns.
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

} // namespace

CrashLoopGuard::CrashLoopGuard(QString path, FileChores *chores) : m_path(std::move(path)), m_chores(chores)
{
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int count = file.read(16).trimmed().toInt(&ok);
        m_crashes = ok && count > 0 ? count : 0;
    }
}

CrashLoopGuard::~CrashLoopGuard()
{
    if (m_armed) {
        for (size_t i = 0; i < fatalSignals.size(); ++i)
            ::sigaction(fatalSignals[i], &previous[i], nullptr);
    }
}

void CrashLoopGuard::arm()
{
    if (m_armed)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray count = QByteArray::number(m_crashes + 1);
    // The path needs room for its closing NUL, hence >=; the count is written by length and needs
    // none.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(crashFile) || size_t(count.size()) > sizeof(nextCount))
        return;
    std::memcpy(crashFile, path.constData(), size_t(path.size()) + 1);
    std::memcpy(nextCount, count.constData(), size_t(count.size()));
    nextCountSize = size_t(count.size());
    struct sigaction action {};
    action.sa_handler = noteCrash;
    ::sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < fatalSignals.size(); ++i)
        ::sigaction(fatalSignals[i], &action, &previous[i]);
    m_armed = true;
}

void CrashLoopGuard::clear()
{
    if (m_armed) {
        for (size_t i = 0; i < fatalSignals.size(); ++i)
            ::sigaction(fatalSignals[i], &previous[i], nullptr);
        m_armed = false;
    }
    m_crashes = 0;
    if (m_chores)
        m_chores->post([path = m_path] { QFile::remove(path); });
    else
        QFile::remove(m_path);
}

} // namespace burb
