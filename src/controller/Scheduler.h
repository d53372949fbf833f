#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace burb {

// One pending piece of work; cancel() makes it a no-op.
class ScheduledTask {
public:
    explicit ScheduledTask(std::function<void()> work) : m_work(std::move(work)) { }
    void cancel()
    {
        m_cancelled = true;
        m_work = nullptr;
    }
    bool isCancelled() const { return m_cancelled; }
    // Neither cancelled nor run yet.
    bool pending() const { return !m_cancelled && m_work != nullptr; }
    // Runs the work once unless it was cancelled or has run already.
    void run()
    {
        if (m_cancelled || !m_work)
            return;
        auto work = std::move(m_work);
        m_work = nullptr;
        work();
    }

private:
    std::function<void()> m_work;
    bool m_cancelled = false;
};

// Delays and "now" come from here, so that tests can run every pause at once.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Seconds since 2001-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    // Runs `work` on the main thread after `seconds`, unless the task is
    // cancelled first or `context` is destroyed.
    virtual std::shared_ptr<ScheduledTask> schedule(double seconds, QObject *context, std::function<void()> work) = 0;
};

// QTimer and the system clock.
class RealScheduler : public Scheduler {
public:
    double now() const override;
    std::shared_ptr<ScheduledTask> schedule(double seconds, QObject *context, std::function<void()> work) override;
};

} // namespace burb
