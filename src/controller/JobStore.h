#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

#include "controller/StateLoader.h"
#include "controller/StateWriter.h"
#include "model/DownloadJob.h"

namespace burb {

class ScheduledTask;
class Scheduler;

// The saved part of the controller: the job list, the destination folder and
// the cookies browser, with the selection, and the state file they live in.
class JobStore : public QObject {
    Q_OBJECT

public:
    // Loads the state file; a file that exists but cannot be read is moved
    // aside before the first save, so that no job list is silently lost.
    // In the background the file is read and written off the calling
    // thread: the list is empty until `loaded`, and what the user does
    // meanwhile is kept beside what was read.
    // `words` give each typed status its "lastMessage" in the file.
    JobStore(QString statePath, const QString &defaultFolder, Scheduler *clock,
        StateWriter::Mode threading = StateWriter::Mode::inPlace, StatusWords words = {}, QObject *parent = nullptr);
    ~JobStore() override;

    bool isLoaded() const { return !m_loading; }
    // Waits for the read and applies it now (at quit, when no event loop
    // may run again).
    void finishLoading();
    // Holds the read back until releaseLoad() (or keeps what it brought, if
    // it already ran), so that a long list neither slows the window's first
    // paint nor fills it before.
    void holdLoad() { m_loader.hold(); }
    void releaseLoad();

    const QList<DownloadJob> &jobs() const { return m_jobs; }
    const DownloadJob *find(const QUuid &id) const;
    const QString &folderPath() const { return m_folderPath; }
    const QString &cookiesBrowser() const { return m_cookiesBrowser; }

    const std::optional<QUuid> &selectedJobID() const { return m_selectedJobID; }
    std::optional<DownloadJob> selectedJob() const;
    void select(const std::optional<QUuid> &id);

    // Marks every job that was active when the last run ended as interrupted
    // and returns the last of them (not saved until the next change).
    std::optional<QUuid> recoverInterrupted();

    // Holds the announcements of job changes and of the selection until the
    // outermost batch ends, so that a step that changes a job and more is
    // heard once, whole.
    class Batch {
    public:
        explicit Batch(JobStore &store) : m_store(&store) { ++store.m_batches; }
        ~Batch() { release(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Ends the batch early.
        void release();

    private:
        JobStore *m_store;
    };

    // Each change announces itself; none of them saves.
    void append(const DownloadJob &job);
    void remove(const QUuid &id);
    // False when there is no such job.
    bool update(const QUuid &id, const std::function<void(DownloadJob &)> &change);
    // The change of every progress line, without copying the job to compare.
    // Saved at most every 5 s, and a long history no faster than 64 KiB/s
    // of file: the partial files, not the figure, are what a resume after a
    // crash needs.
    bool setProgress(const QUuid &id, double progress, const JobStatus &status);
    bool setStatus(const QUuid &id, const JobStatus &status);
    void setFolderPath(const QString &folder);
    void setCookiesBrowser(const QString &browser);

    // The queue: paused jobs waiting their turn, first to run first. Each
    // change announces itself (queueChanged) and saves nothing.
    const QList<QUuid> &queue() const { return m_queue; }
    bool isQueued(const QUuid &id) const { return m_queue.contains(id); }
    // At the end; a job already queued stays where it is.
    void enqueue(const QUuid &id);
    void dequeue(const QUuid &id);
    // Moves a queued job `by` places towards the front (negative) or the back.
    void moveInQueue(const QUuid &id, int by);
    // The user stopped: the queue waits until a job is started again.
    bool queueHeld() const { return m_queueHeld; }
    void setQueueHeld(bool held);

    // Pauses the job with the status (a rest) and saves; nothing when it is
    // gone. A mark of damaged partial files stays.
    void pause(const QUuid &id, const JobStatus &rest);

    // Writes the whole state; a failure is kept in saveError until a save
    // succeeds. Written in the background, the answer comes later: true
    // means handed over.
    bool persist();
    // The same, but only when something changed since what is on disk (at
    // quit: a long list is not rewritten for nothing).
    bool persistChanges();
    // Waits until every state handed to the writer is on disk (at quit).
    void flush();
    // The state file's size as last seen; 0 when there is none.
    qint64 stateFileBytes() const;
    // Whether everything up to now is known to be on disk.
    bool allSaved() const { return m_changes == m_changesOnDisk && !m_damagedStatePending && !m_saveError; }
    // A failed save is tried again after this pause, doubling up to the longest.
    static constexpr double saveRetryFirst = 2.0;
    static constexpr double saveRetryLongest = 60.0;
    // Why the last save failed, while it has not succeeded since.
    const std::optional<QString> &saveError() const { return m_saveError; }

signals:
    void loaded();                    // the saved list is in (at once in place)
    void jobsChanged();               // a job added or removed
    void jobChanged(const QUuid &id); // one job's fields
    void selectionChanged();
    void folderPathChanged();
    void cookiesBrowserChanged();
    void saveErrorChanged();
    void queueChanged();

private:
    void apply(StateLoader::Loaded loaded);
    void setSaveError(const std::optional<QString> &error);
    void written(quint64 number, const QString &error);
    // A job's fields changed: counted now, heard now or at the batch's end.
    void changed(const QUuid &id);
    void announceSelection();
    void releaseBatch();

    QString m_statePath;
    Scheduler *m_clock;
    QList<DownloadJob> m_jobs;
    QString m_folderPath;
    QString m_cookiesBrowser;
    QList<QUuid> m_queue;
    bool m_queueHeld = false;
    std::optional<QUuid> m_selectedJobID;
    std::optional<QString> m_saveError;
    std::shared_ptr<ScheduledTask> m_saveRetry;
    int m_saveRetries = 0;
    bool m_damagedStatePending = false;
    // Changes so far, and how many of them the file on disk holds.
    quint64 m_changes = 0;
    quint64 m_changesOnDisk = 0;
    quint64 m_changesSubmitted = 0;
    StateWriter m_writer;
    StateLoader m_loader;
    bool m_loading = false;
    bool m_applied = false;
    bool m_applyingLoad = false; // what the read brings is no change
    bool m_saveWanted = false;   // a save was asked for during the read
    bool m_folderChosen = false; // during the read
    bool m_cookiesChosen = false;
    int m_batches = 0;
    QList<QUuid> m_heldChanges;
    bool m_selectionHeld = false;
    double m_lastProgressSave;
    qint64 m_stateBytes = 0;
    double m_stateBytesCheckedAt;
    // Which count of changes each state handed to the writer holds.
    QList<std::pair<quint64, quint64>> m_inFlight;
};

} // namespace burb
