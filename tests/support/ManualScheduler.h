#pragma once

#include <QList>
#include <QPointer>

#include <algorithm>

#include "controller/Scheduler.h"

namespace burbtest {

// A clock that only moves when told to; records every delay asked of it and
// runs what has come due when advanced.
class ManualScheduler : public burb::Scheduler {
public:
    struct Entry {
        double delay;
        double due;
        QPointer<QObject> context;
        bool hadContext;
        std::shared_ptr<burb::ScheduledTask> task;
    };

    explicit ManualScheduler(double start = 800000000.0) : m_now(start) { }

    double now() const override { return m_now; }

    std::shared_ptr<burb::ScheduledTask> schedule(double seconds, QObject *context, std::function<void()> work) override
    {
        auto task = std::make_shared<burb::ScheduledTask>(std::move(work));
        m_entries.append({seconds, m_now + seconds, context, context != nullptr, task});
        m_delays.append(seconds);
        return task;
    }

    // Every delay requested so far, in order.
    const QList<double> &requestedDelays() const { return m_delays; }

    // Tasks neither run, cancelled, nor orphaned by their context.
    int pendingCount() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return isLive(e); }));
    }

    // Moves the clock and runs, in due order, everything that came due.
    void advance(double seconds)
    {
        const double target = m_now + seconds;
        for (;;) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (isLive(*it) && it->due <= target && (next == m_entries.end() || it->due < next->due))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            m_now = std::max(m_now, next->due);
            auto task = next->task;
            m_entries.erase(next);
            task->run();
        }
        m_now = target;
    }

private:
    static bool isLive(const Entry &e) { return !e.task->isCancelled() && (!e.hadContext || !e.context.isNull()); }

    double m_now;
    QList<Entry> m_entries;
    QList<double> m_delays;
};

} // namespace burbtest
