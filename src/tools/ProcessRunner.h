#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "tools/LaunchFailure.h"

namespace burb {

// Runs one child with standard output and error merged, hands every line and
// finally the exit status to the caller on the main thread, and stops the
// child with SIGINT, then SIGTERM 4 s later (or as asked) and SIGKILL 4 s after
// that. Dropping the runner does not end its child; the finish still reaches
// the handler.
class ProcessRunner {
public:
    using LineHandler = std::function<void(const QString &line)>;
    struct Exit {
        int code = 0; // the exit code, or the number of the signal that ended the child
        bool cancelled = false;
        // Set when the program could not be run at all (its exec failed).
        // No line was delivered then.
        LaunchFailure launchFailure;
        bool launched() const { return launchFailure.launched(); }
    };
    using FinishHandler = std::function<void(const Exit &exit)>;

    ProcessRunner();
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner &) = delete;
    ProcessRunner &operator=(const ProcessRunner &) = delete;

    // Never waits for the child. What a look at the file shows (missing, a
    // folder, not executable) fails here and no handler is ever called; a
    // failed exec (a missing interpreter) arrives later as an Exit that was
    // not launched.
    // `onStarted` (may be empty) is called once the program really runs: its
    // exec succeeded.
    LaunchFailure start(const QString &executable, const QStringList &arguments, const QProcessEnvironment &environment,
        LineHandler onLine, FinishHandler onFinish, std::function<void()> onStarted = {});
    static constexpr int terminateDelayMs = 4000;

    // Safe at any time; sets the cancelled flag even when nothing runs.
    void stop(int terminateAfterMs = terminateDelayMs);
    // The running child's process id, which is also its process group; 0 when none.
    qint64 processId() const;

    // At quit: ends every child's whole process group (SIGTERM, then SIGKILL
    // for what is left) and releases the runs; no handler is called any more.
    static void endAll();
    // Runs whose child has not been seen to end.
    static int liveCount();

    struct Run;

private:
    std::shared_ptr<Run> m_run;
    bool m_cancelledWhileIdle = false;
};

} // namespace burb
