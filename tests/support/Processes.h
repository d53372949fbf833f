#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace burbtest {

// A process as /proc shows it.
struct ProcessInfo {
    qint64 pid = 0;
    qint64 pgid = 0;
    quint64 startTime = 0; // clock ticks since boot; tells a reused pid apart
    QStringList arguments; // the command line

    QString commandLine() const { return arguments.join(QLatin1Char(' ')); }
};

// Live processes (zombies left out) whose command line or environment holds
// `text`, such as a test's temporary home. This process is never listed.
QList<ProcessInfo> processesMentioning(const QString &text);

// The same process still runs (not a zombie, not a new one with its pid).
bool isAlive(const ProcessInfo &process);

// Those of `processes` that still run.
QList<ProcessInfo> stillAlive(const QList<ProcessInfo> &processes);

// Kills (SIGKILL) every process mentioning `text`, and the process groups
// they lead or belong to, never this process's own group; repeats until none
// is left or `timeoutMs` has passed. Returns what it found the first time.
QList<ProcessInfo> killAllMentioning(const QString &text, int timeoutMs = 10000);

// "pid: command line" for each, one a line, for failure messages.
QString describe(const QList<ProcessInfo> &processes);

} // namespace burbtest
