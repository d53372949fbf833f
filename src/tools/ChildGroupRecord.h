#pragma once

#include <QString>

#include "tools/FileChores.h"

namespace burb {

// Remembers, in a small file, the process group of the running download and
// its leader's start time, so that a start after the app was killed can end
// what is left of it (an ffmpeg still merging, say) before anything resumes.
class ChildGroupRecord {
public:
    // An empty path disables the record. With `chores`, writes and removals
    // are done there, off the caller's thread, in order.
    explicit ChildGroupRecord(QString path, FileChores *chores = nullptr);

    // <state folder>/download-group: private to the user and to this state,
    // never a temporary folder another user's copy shares.
    static QString pathIn(const QString &stateFolder);

    // The child `pid` leads its own group; true when written (or handed to the chores).
    bool remember(qint64 pid);
    void forget();

    // Ends (SIGKILL) the recorded group if it still exists and is ours (its
    // leader, if alive, has the recorded start time); then forgets it.
    // Returns true when a group was signalled.
    bool endLeftovers();

    // The start time of a process in clock ticks since boot; 0 when unknown.
    static quint64 startTime(qint64 pid);

private:
    void removeNow() const;

    QString m_path;
    FileChores *m_chores;
};

} // namespace burb
