#include "Scheduler.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <cmath>

#include "model/ReferenceDate.h"

namespace burb {

double RealScheduler::now() const
{
    return ReferenceDate::now();
}

namespace {
// Qt's coarse timers (its choice for long ones) may fire 5 % early; a pause
// never ends before its time: a precise timer, and what is left (on the
// monotonic clock, which no change of the system's time moves) waited again.
void runAt(const QDeadlineTimer &due, QObject *context, const std::shared_ptr<ScheduledTask> &task)
{
    QTimer::singleShot(int(std::max<qint64>(0, due.remainingTime())), Qt::PreciseTimer, context, [due, context, task] {
        if (due.remainingTime() > 0)
            runAt(due, context, task);
        else
            task->run();
    });
}
} // namespace

std::shared_ptr<ScheduledTask> RealScheduler::schedule(double seconds, QObject *context, std::function<void()> work)
{
    auto task = std::make_shared<ScheduledTask>(std::move(work));
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000.0);
    runAt(QDeadlineTimer(ms, Qt::PreciseTimer), context, task);
    return task;
}

} // namespace burb
