#pragma once

#include <QObject>

#include "tools/ProcessRunner.h"

namespace burb {

// Starts `runner` so that each output line and the finish reach `owner` as
// separate queued tasks on its thread, in order, and are dropped once `owner`
// is gone. The one place where a runner's results are posted.
LaunchFailure startPosted(ProcessRunner &runner, QObject *owner, const QString &executable, const QStringList &arguments,
    const QProcessEnvironment &environment, ProcessRunner::LineHandler onLine, ProcessRunner::FinishHandler onFinish,
    std::function<void()> onStarted = {});

} // namespace burb
