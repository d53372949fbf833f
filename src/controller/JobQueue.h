#pragma once

#include <QObject>
#include <QUuid>

#include <optional>

namespace burb {

class DownloadSession;
class JobStore;
class JobStatus;

// Jobs waiting their turn: one download at a time, the next starting by
// itself when the one before ends on its own account (finished, or come to
// rest for a cause of its video alone). A rest that would stop every video
// alike (a tool missing, yt-dlp too old, no folder) holds the queue, and so
// does the user's stop, until a job is started again. The order is kept in
// the state file with every change.
class JobQueue : public QObject {
    Q_OBJECT

public:
    JobQueue(JobStore &store, DownloadSession &session, QObject *parent = nullptr);

    // Lines a paused job up at the end, saved at once unless `save` is false
    // (the caller saves once for many).
    void add(const QUuid &id, bool save = true);
    // Takes it out of the line; it stays a paused job.
    void remove(const QUuid &id);
    // Towards the front (negative) or the back, saved at once.
    void move(const QUuid &id, int by);

    // The user started or continued a job: the queue goes on after it.
    void release();
    // The user stopped the download: the queue waits.
    void hold();
    // Starts the first queued job when nothing runs and nothing holds the queue.
    void goOn();

    // Whether, after a job came to rest with `status`, the next one may start.
    static bool passesAfter(const JobStatus &status);

private:
    void phaseChanged();
    void makeWay();

    JobStore &m_store;
    DownloadSession &m_session;
    std::optional<QUuid> m_ran; // the job of the session's last run
    bool m_goOnPosted = false;
    bool m_makingWay = false;
};

} // namespace burb
