/*
 * Runs delayed work through single-shot timers; the caller and the timer share the task, so
 * cancelling it empties what the timer later runs.
 */
#include "Scheduler.h"

#include <QTimer>

#include <cmath>

#include "model/ReferenceDate.h"

namespace burb {

double RealScheduler::now() const
{
    return ReferenceDate::now();
}

std::shared_ptr<ScheduledTask> RealScheduler::schedule(double seconds, QObject *context, std::function<void()> work)
{
    auto task = std::make_shared<ScheduledTask>(std::move(work));
    // A negative delay counts as zero.
    const int ms = int(std::lround(std::max(0.0, seconds) * 1000.0));
    QTimer::singleShot(ms, context, [task] { task->run(); });
    return task;
}

} // namespace burb
