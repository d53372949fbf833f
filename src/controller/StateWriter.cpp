/*
 * Saves states either directly in submit or on one writer thread, which shares a single waiting
 * slot with the owner under m_mutex. submit fills the slot and wakes the thread; work empties it,
 * saves, queues the signal and then reports idle, which flush waits for.
 */
#include "StateWriter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include "model/StateStore.h"

namespace burb {

StateWriter::StateWriter(Mode mode, SaveFunction save, QObject *parent)
    : QObject(parent), m_mode(mode),
      m_save(save ? std::move(save)
                  : [](const PersistedData &data, const QString &path) { return StateStore::save(data, path); })
{
    if (m_mode == Mode::background)
        m_thread = std::thread([this] { work(); });
}

StateWriter::~StateWriter()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, or the thread could miss the wake-up between checking its condition
        // and falling asleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join(); // writes what is still waiting first
}

quint64 StateWriter::submit(PersistedData data, const QString &path)
{
    const quint64 number = ++m_submitted;
    if (m_mode == Mode::inPlace) {
        const auto saved = m_save(data, path);
        emit written(number, saved ? QString() : saved.error().description());
        return number;
    }
    {
        std::lock_guard lock(m_mutex);
        // If state 2 still waits when 3 arrives, 2 is overwritten and never saved.
        m_pending = Pending{number, std::move(data), path};
    }
    m_wake.notify_one();
    return number;
}

void StateWriter::flush()
{
    if (m_mode == Mode::inPlace)
        return;
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
    }
    // The results are queued to this thread; at quit no event loop may run
    // again to deliver them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void StateWriter::work()
{
    for (;;) {
        Pending job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_stopping; });
            if (!m_pending)
                return; // stopping, nothing left
            job = std::move(*m_pending);
            m_pending.reset();
            // Set under the same lock that empties the slot; otherwise flush could find both clear
            // while the save still runs.
            m_busy = true;
        }
        // Saved without the lock, so submit need not wait for the disk.
        const auto saved = m_save(job.data, job.path);
        const QString error = saved ? QString() : saved.error().description();
        const quint64 number = job.number;
        // Queued before m_busy is cleared, so that flush finds the signal waiting once it wakes.
        QMetaObject::invokeMethod(
            this, [this, number, error] { emit written(number, error); }, Qt::QueuedConnection);
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}

} // namespace burb
