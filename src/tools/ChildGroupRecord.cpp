#include "ChildGroupRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace burb {

ChildGroupRecord::ChildGroupRecord(QString path, FileChores *chores) : m_path(std::move(path)), m_chores(chores) { }

QString ChildGroupRecord::pathIn(const QString &stateFolder)
{
    return stateFolder + QStringLiteral("/download-group");
}

quint64 ChildGroupRecord::startTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(4096);
    // The command name may hold spaces and parentheses; fields follow the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 (starttime) is the 20th after the name.
    constexpr int startField = 22 - 3;
    if (fields.size() <= startField)
        return 0;
    bool ok = false;
    const quint64 ticks = fields.at(startField).toULongLong(&ok);
    return ok ? ticks : 0;
}

bool ChildGroupRecord::remember(qint64 pid)
{
    if (m_path.isEmpty() || pid <= 0)
        return false;
    // The start time is read now, while the child surely runs.
    const QByteArray line = QByteArray::number(pid) + ' ' + QByteArray::number(startTime(pid)) + '\n';
    if (!m_chores)
        return FileChores::writeWhole(m_path, line, true);
    m_chores->post([path = m_path, line] { FileChores::writeWhole(path, line, true); });
    return true;
}

void ChildGroupRecord::forget()
{
    if (m_path.isEmpty())
        return;
    if (m_chores)
        m_chores->post([path = m_path] { QFile::remove(path); });
    else
        removeNow();
}

void ChildGroupRecord::removeNow() const
{
    QFile::remove(m_path);
}

bool ChildGroupRecord::endLeftovers()
{
    if (m_path.isEmpty())
        return false;
    // Only a record we wrote ourselves may end anything.
    const QFileInfo info(m_path);
    const bool ours = info.exists() && info.ownerId() == ::getuid()
        && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    QFile file(m_path);
    if (!ours || !file.open(QIODevice::ReadOnly)) {
        if (info.exists() && info.ownerId() == ::getuid())
            removeNow();
        return false;
    }
    const QList<QByteArray> parts = file.read(256).trimmed().split(' ');
    file.close();
    removeNow();
    if (parts.size() != 2)
        return false;
    bool pidOk = false;
    bool timeOk = false;
    const qint64 group = parts.at(0).toLongLong(&pidOk);
    const quint64 started = parts.at(1).toULongLong(&timeOk);
    if (!pidOk || !timeOk || group <= 1 || group == qint64(::getpgrp()))
        return false;
    // A live process with the group's number but another start time means
    // the number has been reused: that group is not ours.
    const quint64 leaderNow = startTime(group);
    if (leaderNow != 0 && leaderNow != started)
        return false;
    // A live leader must be one of our processes.
    const QFileInfo leader(QStringLiteral("/proc/%1").arg(group));
    if (leaderNow != 0 && leader.exists() && leader.ownerId() != ::getuid())
        return false;
    // A group's number is not handed out again while any member lives, so
    // with the leader gone whatever is still in the group is ours.
    return ::kill(-pid_t(group), SIGKILL) == 0;
}

} // namespace burb
