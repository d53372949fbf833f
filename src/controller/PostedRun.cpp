#include "PostedRun.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace burb {

LaunchFailure startPosted(ProcessRunner &runner, QObject *owner, const QString &executable, const QStringList &arguments,
    const QProcessEnvironment &environment, ProcessRunner::LineHandler onLine, ProcessRunner::FinishHandler onFinish)
{
    // The runner calls its handlers from inside QProcess's signal handling.
    // What they trigger may stop this runner or start another one, which must
    // not happen re-entrantly there, so each call is queued as its own task.
    const QPointer<QObject> target(owner);
    auto line = std::make_shared<ProcessRunner::LineHandler>(std::move(onLine));
    auto finish = std::make_shared<ProcessRunner::FinishHandler>(std::move(onFinish));
    return runner.start(
        executable, arguments, environment,
        [target, line](const QString &text) {
            if (QObject *o = target.data())
                QMetaObject::invokeMethod(
                    o, [line, text] { (*line)(text); }, Qt::QueuedConnection);
        },
        [target, finish](const ProcessRunner::Exit &exit) {
            if (QObject *o = target.data())
                QMetaObject::invokeMethod(
                    o, [finish, exit] { (*finish)(exit); }, Qt::QueuedConnection);
        });
}

} // namespace burb
