/*
 * Finds processes through /proc, notes enough to recognise them later, and kills them. Matching is
 * a byte search in the command line and the environment; the group and start time then come from
 * the stat file, and a later check compares that start time with the pid's current one. No state
 * is kept between calls, and a process that vanishes between two reads is passed over.
 */
#include "Processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace burbtest {

namespace {

// Empty when the process is gone, and equally when the file may not be read, as with another
// user's environ.
QByteArray readProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// State, process group and start time from /proc/<pid>/stat; false when gone.
bool readStat(qint64 pid, char &state, qint64 &pgid, quint64 &startTime)
{
    const QByteArray stat = readProcFile(pid, "stat");
    // The name in parentheses may hold spaces; the fields follow its end.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the parenthesis and the space behind it: `42 (a b) S 1 40 ...` gives S, 1, 40, so the
    // group sits at index 2.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state(0) ppid(1) pgrp(2) ... starttime(19).
    if (fields.size() < 20)
        return false;
    state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
    pgid = fields.at(2).toLongLong();
    startTime = fields.at(19).toULongLong();
    return true;
}

} // namespace

QList<ProcessInfo> processesMentioning(const QString &text)
{
    const QByteArray needle = text.toUtf8();
    QList<ProcessInfo> found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QByteArray cmdline = readProcFile(pid, "cmdline");
        // `text` must not be empty, or every process would match. NUL bytes separate the
        // arguments, so a text is found inside one argument but not across two.
        if (!cmdline.contains(needle) && !readProcFile(pid, "environ").contains(needle))
            continue;
        ProcessInfo process;
        process.pid = pid;
        char state = '?';
        if (!readStat(pid, state, process.pgid, process.startTime) || state == 'Z' || state == 'X')
            continue;
        for (const QByteArray &argument : cmdline.split('\0'))
            if (!argument.isEmpty())
                process.arguments << QString::fromUtf8(argument);
        found << process;
    }
    return found;
}

bool isAlive(const ProcessInfo &process)
{
    char state = '?';
    qint64 pgid = 0;
    quint64 startTime = 0;
    return readStat(process.pid, state, pgid, startTime) && state != 'Z' && state != 'X'
        && startTime == process.startTime;
}

QList<ProcessInfo> stillAlive(const QList<ProcessInfo> &processes)
{
    QList<ProcessInfo> alive;
    for (const ProcessInfo &process : processes)
        if (isAlive(process))
            alive << process;
    return alive;
}

QList<ProcessInfo> killAllMentioning(const QString &text, int timeoutMs)
{
    const qint64 ownGroup = ::getpgrp();
    const QList<ProcessInfo> first = processesMentioning(text);
    QDeadlineTimer deadline(timeoutMs);
    // Each round scans anew, so matching children started since the last scan are caught too.
    for (QList<ProcessInfo> left = first; !left.isEmpty(); left = processesMentioning(text)) {
        for (const ProcessInfo &process : std::as_const(left)) {
            // A negative pid signals a whole group; with a group of 0 or 1 that would mean the
            // caller's own group or nearly every process.
            if (process.pgid > 1 && process.pgid != ownGroup)
                ::kill(pid_t(-process.pgid), SIGKILL);
            ::kill(pid_t(process.pid), SIGKILL);
        }
        // Tested after the kills, so even a timeout of 0 gets one round.
        if (deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    return first;
}

QString describe(const QList<ProcessInfo> &processes)
{
    QStringList lines;
    for (const ProcessInfo &process : processes)
        lines << QStringLiteral("%1: %2").arg(process.pid).arg(process.commandLine());
    return lines.join(QLatin1Char('\n'));
}

} // namespace burbtest
