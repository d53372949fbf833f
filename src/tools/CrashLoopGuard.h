#pragma once

#include <QString>

#include "tools/FileChores.h"

namespace burb {

// A job that makes the app crash while it resumes at start would crash it at
// every start. The guard counts fatal signals (SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL) that arrive while it is armed, in a small file beside the
// state file; after two in a row, the next start resumes nothing by itself.
// SIGKILL cannot be caught and is not counted: the OOM killer or a user's kill
// is no crash of ours.
class CrashLoopGuard {
public:
    static constexpr int crashesBeforeHolding = 2;

    // With `chores`, the count is removed there, off the caller's thread.
    explicit CrashLoopGuard(QString path, FileChores *chores = nullptr);
    ~CrashLoopGuard();
    CrashLoopGuard(const CrashLoopGuard &) = delete;
    CrashLoopGuard &operator=(const CrashLoopGuard &) = delete;

    // Crashes in a row so far, as the file says.
    int crashes() const { return m_crashes; }
    bool allowsResume() const { return m_crashes < crashesBeforeHolding; }

    // From now on a fatal signal adds one to the count, then ends the process
    // as it would have ended.
    void arm();
    // The run went well: the count goes and the handlers with it.
    void clear();

private:
    QString m_path;
    FileChores *m_chores;
    int m_crashes = 0;
    bool m_armed = false;
};

} // namespace burb
