#include "DiskWait.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace burb {

DiskWait::DiskWait(Inputs inputs, QObject *parent) : QObject(parent), m_in(std::move(inputs))
{
    Q_ASSERT(m_in.scheduler);
}

qint64 DiskWait::freeBytes(const QString &folder) const
{
    return m_in.freeBytes ? m_in.freeBytes(folder) : QStorageInfo(folder).bytesAvailable();
}

qint64 DiskWait::roomFor(std::optional<qint64> needed)
{
    return needed ? std::max(*needed, leastRoom) : roomWhenUnknown;
}

bool DiskWait::hasRoom(const QString &folder, std::optional<qint64> needed) const
{
    return freeBytes(folder) >= roomFor(needed);
}

bool DiskWait::folderAway(const QString &folder, qint64 attempts) const
{
    const QFileInfo info(folder);
    if (info.isDir() || attempts == 0 || folder == m_in.defaultFolder)
        return false;
    return !QFileInfo(info.absolutePath()).isDir();
}

void DiskWait::begin(For what, const QString &folder, std::optional<qint64> needed)
{
    cancel();
    m_for = what;
    m_folder = folder;
    m_needed = needed;
    const quint64 token = m_token;
    m_look = m_in.scheduler->schedule(lookSeconds, this, [this, token] { look(token); });
}

void DiskWait::cancel()
{
    if (m_look)
        m_look->cancel();
    m_look.reset();
    ++m_token; // a look already on its way is now stale
}

void DiskWait::look(quint64 token)
{
    if (token != m_token)
        return;
    // A folder gone while it waited for room has no room to tell (it reads
    // as -1 bytes free): the wait is over, and the next attempt deals with
    // the folder as any attempt does.
    const bool done = m_for == For::room ? !QFileInfo(m_folder).isDir() || hasRoom(m_folder, m_needed)
                                         : QFileInfo(m_folder).isDir();
    if (!done) {
        m_look = m_in.scheduler->schedule(lookSeconds, this, [this, token] { look(token); });
        return;
    }
    m_look.reset();
    emit over();
}

} // namespace burb
