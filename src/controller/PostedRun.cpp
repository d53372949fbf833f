#include "PostedRun.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>

namespace burb {

LaunchFailure startPosted(ProcessRunner &runner, QObject *owner, const QString &executable, const QStringList &arguments,
    const QProcessEnvironment &environment, ProcessRunner::LineHandler onLine, ProcessRunner::FinishHandler onFinish,
    std::function<void()> onStarted)
{
    // The runner calls its handlers from inside QProcess's signal handling.
    // What they trigger may stop this runner or start another one, which must
    // not happen re-entrantly there, so the calls are queued. Lines that
    // arrive together go in one task (a flood of progress lines would
    // otherwise cost an event each), and the finish comes after them.
    struct Posted {
        ProcessRunner::LineHandler line;
        ProcessRunner::FinishHandler finish;
        QStringList waiting; // lines not yet handed over
    };
    const QPointer<QObject> target(owner);
    auto posted = std::make_shared<Posted>(Posted{std::move(onLine), std::move(onFinish), {}});
    const auto drain = [posted] {
        // Taken whole first: a handler may post the next batch meanwhile.
        const QStringList lines = std::exchange(posted->waiting, {});
        if (posted->line)
            for (const QString &text : lines)
                posted->line(text);
    };
    return runner.start(
        executable, arguments, environment,
        [target, posted, drain](const QString &text) {
            QObject *o = target.data();
            if (!o)
                return;
            const bool first = posted->waiting.isEmpty();
            posted->waiting.append(text);
            if (first)
                QMetaObject::invokeMethod(o, drain, Qt::QueuedConnection);
        },
        [target, posted, drain](const ProcessRunner::Exit &exit) {
            if (QObject *o = target.data())
                QMetaObject::invokeMethod(
                    o,
                    [posted, drain, exit] {
                        drain(); // lines that came after the last batch was taken
                        if (posted->finish)
                            posted->finish(exit);
                    },
                    Qt::QueuedConnection);
        },
        onStarted ? std::function<void()>([target, onStarted] {
            if (QObject *o = target.data())
                QMetaObject::invokeMethod(o, onStarted, Qt::QueuedConnection);
        })
                  : std::function<void()>());
}

} // namespace burb
