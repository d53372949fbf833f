#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "controller/AttemptWatch.h"
#include "controller/DiskWait.h"
#include "tools/ChildGroupRecord.h"
#include "controller/JobProgress.h"
#include "model/JobStatus.h"
#include "controller/NetworkWatch.h"
#include "controller/Notice.h"
#include "tools/ProcessRunner.h"
#include "controller/Scheduler.h"
#include "tools/ToolPaths.h"
#include "tools/ToolSet.h"
#include "tools/YtDlpTree.h"
#include "controller/VersionProbe.h"

namespace burb {

class JobStore;
struct DownloadJob;

// The one download at a time: its phase, the yt-dlp child, the retry pause
// and the stop. Every change of phase is one of the named transitions below;
// what yt-dlp says reaches it as typed events.
//
//   idle ──resume──▶ running ──exit 0, file there──▶ idle (finished)
//   idle ──resume, a tool missing / yt-dlp too old / no folder / no start──▶ idle (paused)
//   running ──"Sleeping …" / "Retrying"──▶ sleeping ──progress──▶ running
//   running, sleeping ──exit ≠ 0 (or 0 without the file)──▶ waitingForRetry ──pause over──▶ running
//   running, sleeping ──exit 2 with a usage error──▶ idle (paused: refused)
//   running, sleeping ──the same merge failure a third time──▶ idle (paused: given up, damaged)
//   running, sleeping ──"File too large" (the file system's limit)──▶ idle (paused)
//   running, sleeping ──stop──▶ stopping ──exit──▶ idle (paused)
//   running, sleeping ──a fragment refused (416) three times──▶ restarting ──exit──▶ running
//   sleeping ──network returned──▶ restarting ──exit──▶ running (at once, from the partial files)
//   waitingForRetry ──network returned──▶ running (at once)
//   running, sleeping ──woke from sleep, the host answers──▶ restarting ──exit──▶ running
//   waitingForRetry ──woke from sleep, the host answers──▶ running (at once)
//   waitingForRetry ──stop──▶ idle (paused)
//   running, sleeping ──exit ≠ 0 on a full disk (or quota) with no room──▶ waitingForRoom
//   waitingForRoom ──room again──▶ running;  waitingForRoom ──stop──▶ idle (paused)
//   idle, waitingForRetry ──the folder and its parent gone (a disk not mounted)──▶ waitingForFolder
//   waitingForFolder ──the folder is back──▶ running;  waitingForFolder ──stop──▶ idle (paused)
//   restarting ──stop──▶ stopping
class DownloadSession : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        idle,
        running,
        sleeping,
        stopping,
        waitingForRetry,
        waitingForRoom,
        waitingForFolder,
        restarting
    };
    Q_ENUM(Phase)

    struct Inputs {
        Scheduler *scheduler = nullptr;
        std::function<ToolPaths::Context()> toolContext;
        QString childGroupPath;           // where the running child's group is noted; empty: nowhere
        VersionProbe *versions = nullptr; // not owned; none: versions are not checked
        NetworkWatch *network = nullptr;  // not owned; none: pauses run their full length
        QString probeAddress;             // "host:port" to watch instead of the video's host
        // Bytes free on the folder's file system; none: QStorageInfo.
        std::function<qint64(const QString &folder)> freeBytes;
        // Made when missing, like a new job's folder; others may be on a disk not mounted.
        QString defaultFolder;
        // How long bytes may not grow before the attempt is restarted.
        double stallSeconds = 60.0;
        FileChores *chores = nullptr; // for the group record; none: written in place
        const YtDlpTree *tree = nullptr; // not owned; none: yt-dlp runs as it is
    };

    DownloadSession(JobStore &store, Inputs inputs, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // The job that downloads, is being stopped or waits for its retry.
    const std::optional<QUuid> &runningID() const { return m_runningID; }
    bool isBusy() const { return m_phase != Phase::idle; }

    // Pause before the next attempt after `attempts` attempts: 5, 10, 20, 40,
    // 80, then 90 s for ever.
    static int retryPause(qint64 attempts);
    // The pause for what made the attempt fail: the growing one, or the slow
    // kinds' own (a bot check, a rate limit, an unavailable video).
    static int retryPause(const YtDlpFailure &why, qint64 attempts);
    static constexpr int botCheckPause = 15 * 60;
    static constexpr int rateLimitPause = 60 * 60;
    static constexpr int unavailablePause = 30 * 60;

    // A running download whose bytes do not grow this long (yt-dlp's own
    // sleeps and the merge aside) is restarted from its partial files; so is
    // one at a twentieth of its best speed of the attempt this long, at most
    // once per throttleRestartGap.
    static constexpr double stallCheckSeconds = 5.0;
    static constexpr double throttleRestartGap = 5 * 60.0;

    // The user picked a cookies browser: a job waiting out a bot check or
    // unreadable cookies tries again at once with it.
    void cookiesChosen(const QString &browser);
    // A job waiting for its next try tries now (a new yt-dlp is in place).
    void retryNow();

    // The user's operations.
    void resume(const QUuid &id);
    // Removes the job's files (but a finished one) and starts it from nothing.
    void startOver(const QUuid &id);
    void stop();
    // Stops the child and the retry; the job keeps its state for the next
    // start, unless the user had asked it to stop.
    void shutdown();

signals:
    void phaseChanged();
    void noticeRequested(const burb::Notice &notice);
    void kwaRequested(qint64 repetitions);
    // A job's download finished with its file in place.
    void completed(const QUuid &id);
    // A job was paused because yt-dlp, ffmpeg or deno is missing.
    void toolMissing(const QUuid &id);
    // An attempt failed as if YouTube had changed under this yt-dlp.
    void siteChangeSeen();

private:
    // Transitions.
    // → running, or idle when it cannot start; `cause` is told with the attempt number.
    void startAttempt(const QUuid &id, const ToolSet &tools, JobStatus::Cause cause = JobStatus::Cause::none,
        int fragment = 0);
    void childExited(quint64 attempt, const QUuid &id, const ProcessRunner::Exit &exit);
    void complete(const QUuid &id); // running → idle, finished
    // running → waitingForRetry; no code: yt-dlp said success but left no file.
    void scheduleRetry(const QUuid &id, std::optional<int> code, bool streamRemovedAlready = false,
        std::optional<YtDlpFailure> cause = std::nullopt);
    void verifyThenComplete(const QUuid &id); // running → idle, finished, once the file proves whole
    void verified(quint64 attempt, const QUuid &id, const ProcessRunner::Exit &exit, const QString &output);
    void retryDue(quint64 token);                // waitingForRetry → running
    void waitForRoom(const QUuid &id, int code); // running → waitingForRoom
    void waitForFolder(const QUuid &id);         // → waitingForFolder
    void waitOver();                             // waitingForRoom/Folder → running
    void stopRunning();                     // running → stopping
    void stopped(const QUuid &id);          // stopping → idle, paused
    void stopWaiting();                     // waitingForRetry → idle, paused
    void giveUp(const QUuid &id);           // running → idle, paused for good
    void tooLarge(const QUuid &id);         // running → idle, paused until the user continues
    void refused(const QUuid &id);          // running → idle: yt-dlp refused the command line
    void nameTooLong(const QUuid &id, int code); // running → waitingForRetry with a fitted name, or idle
    void restartRunning(JobStatus::Cause why, int fragment = 0, // running → restarting
        int terminateAfterMs = ProcessRunner::terminateDelayMs);
    void restarted(const QUuid &id); // restarting → running
    void networkReturned();          // waiting or sleeping → running at once
    // The machine woke: the child's connections are dead, so the attempt
    // starts again once the video's host answers.
    void connectionsLost();
    void becomeIdle();
    // → idle, the job paused with the status of its rest.
    void rest(const QUuid &id, const JobStatus &why);
    // One step of the session: the job's changes and the new phase are heard
    // together once the step is over, so no listener sees one without the other.
    class Step;

    // The job, when it may start now; says why not when another one runs.
    const DownloadJob *startable(const QUuid &id);
    bool finishedFileExists(const QUuid &id) const;
    // After a failed write, the stream that cannot be resumed soundly goes and
    // the job's progress drops to what is on disk; true when it went.
    bool removeBrokenStream(const QUuid &id);
    bool childRuns() const { return m_phase == Phase::running || m_phase == Phase::sleeping; }
    void outputLine(const QString &line, const QUuid &id);
    void showProgress(const QUuid &id, const JobStatus &status);
    void cancelRetry();
    // Watches the network while the job waits for it (our pause, or yt-dlp
    // sleeping in its own retries), and only then.
    void updateNetworkWatch();
    // The stall watchdog: fed by progress, looked at every few seconds.
    void noteProgress(const StreamProgress &progress);
    void watchStall(quint64 attempt);
    void armStallWatch();
    void stopStallWatch();
    void setPhase(Phase phase, const std::optional<QUuid> &id);
    ToolSet findTools() const;
    bool folderAway(const DownloadJob &job) const;

    JobStore &m_store;
    Inputs m_in;
    ChildGroupRecord m_groupRecord;
    Phase m_phase = Phase::idle;
    std::optional<QUuid> m_runningID;
    std::shared_ptr<ProcessRunner> m_runner;
    std::shared_ptr<ScheduledTask> m_retry;
    quint64 m_retryToken = 0;
    quint64 m_attempt = 0; // numbers the children, so a late exit is told apart
    bool m_shuttingDown = false;
    bool m_croakWhenRunning = false; // a start by the user croaks once yt-dlp runs
    // Told at the next attempt of a restart.
    JobStatus::Cause m_restartCause = JobStatus::Cause::none;
    int m_steps = 0;
    bool m_phaseUnheard = false;
    JobProgress m_progress;  // the whole job's progress over the attempt's events
    AttemptWatch m_watch;
    DiskWait m_diskWait;
    double m_lastNetworkRestart;
    bool m_wakePending = false; // woke: restart once the host answers
    struct {
        double lastGrowth = 0;      // when the bytes last grew
        double slowSince = -1;      // since when below a twentieth of the best speed; -1: not
        double bestSpeed = 0;       // bytes per second, this attempt
        double lastFraction = -1;   // of the stream being written
        QString stream;             // its file
    } m_stall;
    double m_lastThrottleRestart = -1e18;
    std::shared_ptr<ScheduledTask> m_stallCheck;
};

} // namespace burb
