#include "DownloadSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <limits>
#include <utility>

#include "controller/FolderMaker.h"
#include "controller/JobStore.h"
#include "controller/OutputFile.h"
#include "controller/PartialFiles.h"
#include "controller/PostedRun.h"
#include "controller/ProbeAddress.h"
#include "model/SavedJobCheck.h"
#include "controller/YtDlpCheck.h"
#include "tools/CookieBrowsers.h"
#include "tools/NameLimit.h"
#include "tools/StreamCheck.h"
#include "model/FileName.h"
#include "controller/YtDlpCommand.h"
#include "model/YtDlpOutput.h"

namespace burb {

namespace {
using Kind = JobStatus::Kind;
using Cause = JobStatus::Cause;
// A yt-dlp fetching fragments in parallel answers the interrupt only when
// every thread's own retry pause is over, up to 90 s; during an outage
// nothing is in flight, so the termination request follows soon.
constexpr int networkRestartGraceMs = 250;
} // namespace

DownloadSession::DownloadSession(JobStore &store, Inputs inputs, QObject *parent)
    : QObject(parent), m_store(store), m_in(std::move(inputs)), m_groupRecord(m_in.childGroupPath, m_in.chores),
      m_diskWait({m_in.scheduler, m_in.freeBytes, m_in.defaultFolder}),
      m_lastNetworkRestart(-std::numeric_limits<double>::infinity())
{
    Q_ASSERT(m_in.scheduler);
    connect(&m_diskWait, &DiskWait::over, this, &DownloadSession::waitOver);
    if (m_in.network) {
        connect(m_in.network, &NetworkWatch::returned, this, &DownloadSession::networkReturned);
        connect(m_in.network, &NetworkWatch::connectionsLost, this, &DownloadSession::connectionsLost);
        // Nothing in flight is lost by a sleep; the list on disk is made current before it.
        connect(m_in.network, &NetworkWatch::goingToSleep, this, [this] { m_store.persistChanges(); });
    }
}

int DownloadSession::retryPause(qint64 attempts)
{
    const qint64 k = std::clamp<qint64>(attempts - 1, 0, 5);
    return int(std::min<qint64>(90, 5 * (qint64(1) << k)));
}

int DownloadSession::retryPause(const YtDlpFailure &why, qint64 attempts)
{
    switch (why.kind) {
    case YtDlpFailure::Kind::botCheck:
        return botCheckPause; // asking again soon keeps the address flagged
    case YtDlpFailure::Kind::rateLimited:
        return rateLimitPause; // YouTube's own word: up to an hour
    case YtDlpFailure::Kind::unavailable:
        return unavailablePause; // a video can come back
    default:
        return retryPause(attempts);
    }
}

ToolSet DownloadSession::findTools() const
{
    return ToolSet::find(ToolPaths::Context::from(m_in.toolContext));
}

class DownloadSession::Step {
public:
    explicit Step(DownloadSession &session) : m_session(session), m_batch(session.m_store) { ++session.m_steps; }
    ~Step()
    {
        m_batch.release();
        if (--m_session.m_steps == 0 && std::exchange(m_session.m_phaseUnheard, false))
            emit m_session.phaseChanged();
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    DownloadSession &m_session;
    JobStore::Batch m_batch;
};

void DownloadSession::setPhase(Phase phase, const std::optional<QUuid> &id)
{
    if (phase == m_phase && id == m_runningID)
        return;
    m_phase = phase;
    m_runningID = id;
    updateNetworkWatch();
    if (m_steps > 0)
        m_phaseUnheard = true;
    else
        emit phaseChanged();
}

void DownloadSession::cancelRetry()
{
    if (m_retry)
        m_retry->cancel();
    m_retry.reset();
    ++m_retryToken; // a retry already on its way is now stale
    m_diskWait.cancel();
}

void DownloadSession::becomeIdle()
{
    m_croakWhenRunning = false;
    m_wakePending = false;
    stopStallWatch();
    m_runner.reset();
    cancelRetry();
    setPhase(Phase::idle, std::nullopt);
}

void DownloadSession::rest(const QUuid &id, const JobStatus &why)
{
    const Step step(*this);
    becomeIdle();
    m_store.pause(id, why);
}

// ---- the user's operations -------------------------------------------------

const DownloadJob *DownloadSession::startable(const QUuid &id)
{
    if (m_shuttingDown)
        return nullptr;
    if (m_phase != Phase::idle) {
        emit noticeRequested(Notice::of(Notice::Kind::stopFirst));
        return nullptr;
    }
    const DownloadJob *job = m_store.find(id);
    if (!job || job->state == JobState::finished)
        return nullptr;
    if (const auto problem = SavedJobCheck::problem(*job)) {
        m_store.pause(id, JobStatus::badRecord(int(*problem)));
        return nullptr;
    }
    return job;
}

void DownloadSession::resume(const QUuid &id)
{
    const Step step(*this);
    const DownloadJob *job = startable(id);
    if (!job)
        return;
    const QString folder = job->folderPath;

    const ToolSet tools = findTools();
    if (const auto missing = tools.firstMissing()) {
        m_store.pause(id, JobStatus::withDetail(Kind::toolMissing, *missing));
        emit noticeRequested(Notice::of(Notice::Kind::toolMissing, *missing));
        emit toolMissing(id);
        return;
    }
    if (folderAway(*job)) {
        m_store.select(id);
        waitForFolder(id);
        return;
    }
    if (const auto problem = makeFolder(folder)) {
        m_store.pause(id, JobStatus::folderUnavailable(int(problem->kind), problem->path));
        return;
    }
    m_store.select(id);
    // The app ended while it ran (a kill, a crash): the fragments that were
    // in flight may be cut anywhere, and yt-dlp may take one as whole.
    if (job->status.kind() == Kind::interrupted)
        PartialFiles::removeFragments(folder, job->outputBase);
    // The croak greets a download that runs, not one whose yt-dlp cannot start.
    m_croakWhenRunning = true;
    startAttempt(id, tools);
}

void DownloadSession::startOver(const QUuid &id)
{
    const Step step(*this);
    const DownloadJob *job = startable(id);
    if (!job)
        return;
    PartialFiles::removeAllButFinished(job->folderPath, job->outputBase);
    m_store.update(id, [](DownloadJob &j) {
        j.progress = 0.0;
        j.damagedPartials = false;
        j.setStatus(JobStatus(Kind::startingOver));
    });
    m_store.persist();
    resume(id);
}

void DownloadSession::stop()
{
    const Step step(*this);
    switch (m_phase) {
    case Phase::idle:
        cancelRetry(); // a stray timer must not fire later
        return;
    case Phase::running:
    case Phase::sleeping:
        stopRunning();
        return;
    case Phase::stopping:
        return; // the stop is under way; the child's exit completes it
    case Phase::restarting:
        // The child is already being stopped; the user's stop wins over the restart.
        setPhase(Phase::stopping, m_runningID);
        emit noticeRequested(Notice::of(Notice::Kind::stopping));
        return;
    case Phase::waitingForRetry:
    case Phase::waitingForRoom:
    case Phase::waitingForFolder:
        stopWaiting();
        return;
    }
}

void DownloadSession::shutdown()
{
    const Step step(*this);
    m_shuttingDown = true;
    cancelRetry();
    if (m_runner)
        m_runner->stop();
    // The user asked for this stop; the next start must not undo it.
    if (m_phase == Phase::stopping && m_runningID)
        m_store.update(*m_runningID, [](DownloadJob &job) {
            job.state = JobState::paused;
            job.setStatus(JobStatus(Kind::stopped));
        });
}

// ---- transitions -----------------------------------------------------------

void DownloadSession::startAttempt(const QUuid &id, const ToolSet &tools, Cause cause, int fragment)
{
    const Step step(*this);
    const DownloadJob *found = m_store.find(id);
    if (!found) {
        becomeIdle();
        return;
    }
    if (folderAway(*found)) {
        waitForFolder(id); // yt-dlp would create it on the system disk
        return;
    }
    const YtDlpCheck ytdlp = YtDlpCheck::of(tools.ytdlp, m_in.versions, YtDlpCheck::dayOf(m_in.scheduler->now()));
    if (ytdlp.problem == YtDlpCheck::Problem::missing) {
        // Only a retry gets here (resume has looked already). Leaving the job
        // "retrying" with nothing scheduled would keep the app busy for ever.
        rest(id, JobStatus::withDetail(Kind::toolMissing, QStringLiteral("yt-dlp")));
        emit noticeRequested(Notice::of(Notice::Kind::toolMissing, QStringLiteral("yt-dlp")));
        emit toolMissing(id);
        return;
    }
    if (ytdlp.problem == YtDlpCheck::Problem::outdated) {
        // It would refuse the command line at every attempt.
        rest(id, JobStatus::withDetail(Kind::ytDlpOutdated, ytdlp.version->text));
        emit noticeRequested(Notice::of(Notice::Kind::ytDlpOutdated, ytdlp.version->text));
        return;
    }
    if (m_in.versions)
        m_in.versions->probe(*tools.ytdlp, tools.environment);
    const DownloadJob copy = *found;

    setPhase(Phase::running, id);
    m_store.update(id, [cause, fragment](DownloadJob &job) {
        job.state = JobState::downloading;
        job.attempts += 1;
        job.setStatus(JobStatus::connecting(job.attempts, cause, fragment));
    });
    m_store.persist();
    emit noticeRequested(Notice::of(Notice::Kind::downloading, copy.title));

    auto runner = std::make_shared<ProcessRunner>();
    m_runner = runner;
    m_watch.beginAttempt();
    m_progress.reset(copy.progress);
    armStallWatch();
    const quint64 attempt = ++m_attempt;
    const YtDlpTree::Launch launch = m_in.tree ? m_in.tree->launch(*tools.ytdlp) : YtDlpTree::Launch{*tools.ytdlp, {}};
    const auto started = startPosted(*runner, this, launch.program,
        launch.leading + YtDlpCommand::download(copy, tools.runtimeArgs),
        YtDlpCommand::environment(tools.environment), [this, id](const QString &line) { outputLine(line, id); },
        [this, attempt, id](const ProcessRunner::Exit &exit) { childExited(attempt, id, exit); },
        [this, attempt] {
            if (attempt == m_attempt && std::exchange(m_croakWhenRunning, false))
                emit kwaRequested(1);
        });
    if (!started.launched()) {
        rest(id, JobStatus::launchFailed(int(started.kind), started.platformText));
        return;
    }
    // Should the app be killed, the next start ends what is left of the group.
    m_groupRecord.remember(runner->processId());
}

void DownloadSession::childExited(quint64 attempt, const QUuid &id, const ProcessRunner::Exit &exit)
{
    const int code = exit.code;
    const bool cancelled = exit.cancelled;
    if (m_shuttingDown)
        return;
    const Step step(*this);
    // Only the current child's exit counts.
    if (attempt != m_attempt || !m_runner || m_runningID != id)
        return;
    m_runner.reset();
    m_groupRecord.forget();
    stopStallWatch();
    if (m_phase == Phase::restarting)
        restarted(id);
    else if (cancelled || m_phase == Phase::stopping)
        stopped(id);
    else if (!exit.launched())
        rest(id, JobStatus::launchFailed(int(exit.launchFailure.kind), exit.launchFailure.platformText));
    else if (code == 2 && m_watch.usageError())
        refused(id);
    else if (code != 0 && m_watch.mergeKeepsFailing(id))
        giveUp(id);
    else if (code != 0 && m_watch.lastError().kind == YtDlpFailure::Kind::fileTooLarge)
        tooLarge(id);
    else if (code != 0 && m_watch.lastError().kind == YtDlpFailure::Kind::nameTooLong)
        nameTooLong(id, code);
    else if (code != 0
        && (m_watch.lastError().kind == YtDlpFailure::Kind::noSpace
            || m_watch.lastError().kind == YtDlpFailure::Kind::quota))
        waitForRoom(id, code);
    else if (code != 0)
        scheduleRetry(id, code);
    else if (!finishedFileExists(id))
        scheduleRetry(id, std::nullopt); // success without the file is a failure
    else
        verifyThenComplete(id);
}

// No retry can help a command line yt-dlp does not understand (an old
// release): the job waits for the user instead of failing for ever.
void DownloadSession::refused(const QUuid &id)
{
    rest(id, JobStatus::commandRefused(*m_watch.usageError()));
    emit noticeRequested(Notice::of(*m_watch.usageError()));
}

// The same merge failure again and again: the partial files are bad, and
// only starting over helps.
void DownloadSession::giveUp(const QUuid &id)
{
    m_watch.forgetMergeFailures();
    becomeIdle();
    const bool found = m_store.update(id, [](DownloadJob &job) {
        job.state = JobState::paused;
        job.damagedPartials = true;
        job.setStatus(JobStatus(Kind::damaged));
    });
    if (found)
        m_store.persist();
    emit noticeRequested(Notice::of(Notice::Kind::damaged));
}

// The folder's file system cannot hold a file this large (FAT32 stops at
// 4 GiB): every retry would fetch the same bytes to fail at the same size.
void DownloadSession::tooLarge(const QUuid &id)
{
    const DownloadJob *job = m_store.find(id);
    if (!job) {
        becomeIdle();
        return;
    }
    const QString fileSystem = QString::fromUtf8(QStorageInfo(job->folderPath).fileSystemType());
    removeBrokenStream(id);
    rest(id, JobStatus::withDetail(Kind::fileTooLarge, fileSystem));
    YtDlpFailure why;
    why.kind = YtDlpFailure::Kind::fileTooLarge;
    emit noticeRequested(Notice::of(why));
}

// A saved job keeps its name, which its partial files carry, until the
// folder refuses it: then it gets one that fits, once; a fitted name still
// refused rests the job with a word.
void DownloadSession::nameTooLong(const QUuid &id, int code)
{
    const DownloadJob *job = m_store.find(id);
    if (!job) {
        becomeIdle();
        return;
    }
    const QString fitted = FileName::safeBase(job->title, job->videoID, NameLimit::roomOf(job->folderPath));
    if (fitted.toUtf8().size() >= job->outputBase.toUtf8().size()) {
        rest(id, JobStatus::withDetail(Kind::nameRefused, m_watch.lastError().text.left(200)));
        return;
    }
    m_store.update(id, [&fitted](DownloadJob &j) {
        j.outputBase = fitted;
        j.progress = 0.0; // nothing under the old name can be continued
    });
    scheduleRetry(id, code);
}

bool DownloadSession::removeBrokenStream(const QUuid &id)
{
    if (!m_watch.lastError().isWriteFailure())
        return false;
    // With fragments fetched in parallel, yt-dlp may have announced the next
    // stream before the failed write of the last one surfaced: every stream
    // of the attempt that is still an unfinished fragmented one goes.
    bool removed = false;
    for (const QString &destination : m_watch.destinations()) {
        if (PartialFiles::removeBrokenStream(destination)) {
            m_progress.forgetStream(destination);
            removed = true;
        }
    }
    if (removed) {
        const double progress = m_progress.value(); // what is really on disk again
        m_store.update(id, [progress](DownloadJob &job) { job.progress = progress; });
    }
    return removed;
}

void DownloadSession::complete(const QUuid &id)
{
    becomeIdle();
    // Fragments left by an earlier stop or kill are of no use any more.
    if (const DownloadJob *job = m_store.find(id))
        PartialFiles::remove(job->folderPath, job->outputBase);
    const bool found = m_store.update(id, [](DownloadJob &job) {
        job.progress = 1.0;
        job.state = JobState::finished;
        job.damagedPartials = false;
        job.setStatus(JobStatus(Kind::finished));
    });
    if (found)
        m_store.persist();
    emit noticeRequested(Notice::of(Notice::Kind::finished));
    emit kwaRequested(3);
    emit completed(id);
}

// Nothing ends as done with a broken file: a finished file whose streams
// differ in length (a fragment lost to a kill) is not whole. ffprobe tells;
// without it, or when it cannot read the file, the file is taken as it is.
void DownloadSession::verifyThenComplete(const QUuid &id)
{
    const DownloadJob *job = m_store.find(id);
    const auto file = job ? OutputFile::find(job->folderPath, job->outputBase) : std::nullopt;
    const ToolSet tools = findTools();
    QString ffprobe;
    if (tools.ffmpeg) {
        const QFileInfo beside(QFileInfo(*tools.ffmpeg).dir().filePath(QStringLiteral("ffprobe")));
        if (beside.isExecutable())
            ffprobe = beside.absoluteFilePath();
    }
    if (ffprobe.isEmpty())
        ffprobe = ToolPaths::find(QStringLiteral("ffprobe"), ToolPaths::Context::from(m_in.toolContext)).value_or(QString());
    if (!file || ffprobe.isEmpty()) {
        complete(id);
        return;
    }
    auto runner = std::make_shared<ProcessRunner>();
    auto output = std::make_shared<QString>();
    const quint64 attempt = ++m_attempt;
    m_runner = runner;
    const auto started = startPosted(
        *runner, this, ffprobe, StreamCheck::arguments(*file), tools.environment,
        [output](const QString &line) {
            if (output->size() < 64 * 1024)
                *output += line + QLatin1Char('\n');
        },
        [this, attempt, id, output](const ProcessRunner::Exit &exit) { verified(attempt, id, exit, *output); });
    if (!started.launched()) {
        m_runner.reset();
        complete(id);
    }
}

void DownloadSession::verified(quint64 attempt, const QUuid &id, const ProcessRunner::Exit &exit, const QString &output)
{
    if (m_shuttingDown)
        return;
    const Step step(*this);
    if (attempt != m_attempt || !m_runner || m_runningID != id)
        return;
    m_runner.reset();
    if (exit.cancelled || m_phase == Phase::stopping) {
        stopped(id);
        return;
    }
    const auto durations = exit.launched() && exit.code == 0 ? StreamCheck::durations(output) : std::nullopt;
    if (!durations || StreamCheck::whole(*durations)) {
        complete(id);
        return;
    }
    // A part is missing inside the file: nothing of it can be trusted, so the
    // download starts over from nothing, as a retry.
    const DownloadJob *job = m_store.find(id);
    if (!job) {
        becomeIdle();
        return;
    }
    if (const auto file = OutputFile::find(job->folderPath, job->outputBase))
        QFile::remove(*file);
    PartialFiles::removeAllButFinished(job->folderPath, job->outputBase);
    m_store.update(id, [](DownloadJob &j) { j.progress = 0.0; });
    m_progress.reset(0.0);
    YtDlpFailure broken;
    broken.kind = YtDlpFailure::Kind::brokenFile;
    m_watch.beginAttempt();
    scheduleRetry(id, std::nullopt, false, broken);
}

bool DownloadSession::finishedFileExists(const QUuid &id) const
{
    const DownloadJob *job = m_store.find(id);
    return job && OutputFile::find(job->folderPath, job->outputBase).has_value();
}

void DownloadSession::scheduleRetry(
    const QUuid &id, std::optional<int> code, bool streamRemovedAlready, std::optional<YtDlpFailure> cause)
{
    const DownloadJob *failed = m_store.find(id);
    if (!failed) {
        becomeIdle();
        return;
    }
    YtDlpFailure why = cause ? *cause : m_watch.verdict();
    if (why.kind == YtDlpFailure::Kind::cookiesUnreadable)
        why.option = CookieBrowsers::label(failed->cookiesBrowser); // the line names the browser
    const int pause = retryPause(why, failed->attempts);
    const bool streamRemoved = removeBrokenStream(id) || streamRemovedAlready;
    // A slow kind's line counts down to its next try.
    const double due = why.isSlow() ? m_in.scheduler->now() + pause : 0.0;
    const JobStatus status = JobStatus::retrying(code, pause, why, streamRemoved, due);
    m_store.update(id, [&status](DownloadJob &job) {
        job.state = JobState::retrying;
        job.setStatus(status);
    });
    m_store.persist();
    emit noticeRequested(Notice::retry(why));
    // The job stays the running one through the pause: nothing else may start.
    setPhase(Phase::waitingForRetry, id);
    cancelRetry();
    const quint64 token = m_retryToken;
    m_retry = m_in.scheduler->schedule(pause, this, [this, token] { retryDue(token); });
    if (why.kind == YtDlpFailure::Kind::siteChange)
        emit siteChangeSeen();
}

bool DownloadSession::folderAway(const DownloadJob &job) const
{
    return m_diskWait.folderAway(job.folderPath, job.attempts);
}

void DownloadSession::waitForFolder(const QUuid &id)
{
    const DownloadJob *job = m_store.find(id);
    if (!job) {
        becomeIdle();
        return;
    }
    const JobStatus status = JobStatus::withDetail(Kind::waitingForFolder, job->folderPath);
    m_store.update(id, [&status](DownloadJob &j) {
        j.state = JobState::retrying;
        j.setStatus(status);
    });
    m_store.persist();
    setPhase(Phase::waitingForFolder, id);
    cancelRetry();
    m_diskWait.begin(DiskWait::For::folder, job->folderPath);
}

// The folder has room again, or is back: the download goes on by itself.
void DownloadSession::waitOver()
{
    const bool forRoom = m_phase == Phase::waitingForRoom;
    if ((!forRoom && m_phase != Phase::waitingForFolder) || !m_runningID)
        return;
    const Step step(*this);
    const QUuid id = *m_runningID; // a copy: the attempt may clear m_runningID
    startAttempt(id, findTools(), forRoom ? Cause::roomAgain : Cause::folderBack);
}

// Retrying blind on a full disk fetches bytes only to fail on them again:
// the job waits until the folder has room, and goes on by itself.
void DownloadSession::waitForRoom(const QUuid &id, int code)
{
    const DownloadJob *job = m_store.find(id);
    if (!job) {
        becomeIdle();
        return;
    }
    // What the rest needs, the stream that must go counted in: freeing its
    // bytes is no room for the next attempt, which would fetch them again.
    const QString folder = job->folderPath;
    const bool removed = removeBrokenStream(id);
    const auto stillNeeded = m_progress.bytesStillNeeded();
    const std::optional<qint64> needed = stillNeeded ? std::optional(qint64(std::ceil(*stillNeeded))) : std::nullopt;
    if (m_diskWait.hasRoom(folder, needed)) {
        scheduleRetry(id, code, removed); // room came back already: an ordinary retry
        return;
    }
    const qint64 neededMiB = (DiskWait::roomFor(needed) + (1 << 20) - 1) >> 20;
    m_store.update(id, [neededMiB](DownloadJob &j) {
        j.state = JobState::retrying;
        j.setStatus(JobStatus::waitingForRoom(neededMiB));
    });
    m_store.persist();
    emit noticeRequested(Notice::of(m_watch.lastError()));
    setPhase(Phase::waitingForRoom, id);
    cancelRetry();
    m_diskWait.begin(DiskWait::For::room, folder, needed);
}

void DownloadSession::retryDue(quint64 token)
{
    // Only the retry that is still pending may launch; a stop or a resume
    // since then has made it stale.
    if (m_phase != Phase::waitingForRetry || token != m_retryToken || !m_runningID)
        return;
    const Step step(*this);
    m_retry.reset();
    const QUuid id = *m_runningID; // a copy: the attempt may clear m_runningID
    startAttempt(id, findTools());
}

void DownloadSession::stopRunning()
{
    cancelRetry();
    setPhase(Phase::stopping, m_runningID);
    if (m_runner)
        m_runner->stop();
    emit noticeRequested(Notice::of(Notice::Kind::stopping));
}

void DownloadSession::restartRunning(Cause why, int fragment, int terminateAfterMs)
{
    setPhase(Phase::restarting, m_runningID);
    if (m_runningID)
        m_store.setStatus(*m_runningID, JobStatus::restarting(why, fragment));
    if (m_runner)
        m_runner->stop(terminateAfterMs);
}

void DownloadSession::restarted(const QUuid &id)
{
    m_runner.reset();
    startAttempt(id, findTools(), std::exchange(m_restartCause, Cause::none));
}

void DownloadSession::connectionsLost()
{
    if (!m_runningID || !m_in.network)
        return;
    const DownloadJob *job = m_store.find(*m_runningID);
    const bool slow = job && job->status.kind() == Kind::retrying && job->status.failure().isSlow();
    const bool dependsOnNetwork
        = childRuns() || (m_phase == Phase::waitingForRetry && !slow) || m_phase == Phase::restarting;
    if (!job || !dependsOnNetwork)
        return;
    m_wakePending = true;
    updateNetworkWatch();
    m_in.network->presumeAway();
}

void DownloadSession::networkReturned()
{
    if (std::exchange(m_wakePending, false)) {
        const Step step(*this);
        if (m_phase == Phase::waitingForRetry) {
            const QUuid id = *m_runningID;
            cancelRetry();
            startAttempt(id, findTools(), Cause::woke);
        } else if (childRuns()) {
            m_restartCause = Cause::woke;
            restartRunning(Cause::woke, 0, networkRestartGraceMs);
        }
        updateNetworkWatch();
        return;
    }
    if ((m_phase != Phase::waitingForRetry && m_phase != Phase::sleeping) || !m_runningID)
        return;
    // A network that comes and goes must not defeat the growing pause: a
    // return cuts a pause short no more often than that pause is long.
    const DownloadJob *job = m_store.find(*m_runningID);
    const double now = m_in.scheduler->now();
    if (!job || now - m_lastNetworkRestart < retryPause(job->attempts))
        return;
    const Step step(*this);
    m_lastNetworkRestart = now;
    if (m_phase == Phase::waitingForRetry) {
        const QUuid id = *m_runningID;
        cancelRetry();
        startAttempt(id, findTools(), Cause::networkBack);
    } else if (m_phase == Phase::sleeping) {
        // Its own pause may last a minute and a half; a new run resumes from
        // the partial files at once.
        m_restartCause = Cause::networkBack;
        restartRunning(Cause::networkBack, 0, networkRestartGraceMs);
    }
}

void DownloadSession::cookiesChosen(const QString &browser)
{
    if (m_phase != Phase::waitingForRetry || !m_runningID)
        return;
    const DownloadJob *job = m_store.find(*m_runningID);
    const auto kind = job && job->status.kind() == Kind::retrying ? job->status.failure().kind : YtDlpFailure::Kind::none;
    if (kind != YtDlpFailure::Kind::botCheck && kind != YtDlpFailure::Kind::cookiesUnreadable)
        return;
    // What the line asked for is done: the job tries again at once, with these cookies.
    const Step step(*this);
    const QUuid id = *m_runningID;
    m_store.update(id, [&browser](DownloadJob &j) { j.cookiesBrowser = browser; });
    cancelRetry();
    startAttempt(id, findTools());
}

void DownloadSession::retryNow()
{
    if (m_phase != Phase::waitingForRetry || !m_runningID)
        return;
    const Step step(*this);
    const QUuid id = *m_runningID;
    cancelRetry();
    startAttempt(id, findTools());
}

void DownloadSession::armStallWatch()
{
    m_stall = {};
    m_stall.lastGrowth = m_in.scheduler->now();
    if (m_stallCheck)
        m_stallCheck->cancel();
    const quint64 attempt = m_attempt + 1; // the attempt about to start
    m_stallCheck = m_in.scheduler->schedule(stallCheckSeconds, this, [this, attempt] { watchStall(attempt); });
}

void DownloadSession::stopStallWatch()
{
    if (m_stallCheck)
        m_stallCheck->cancel();
    m_stallCheck.reset();
}

void DownloadSession::noteProgress(const StreamProgress &progress)
{
    const double now = m_in.scheduler->now();
    // Growth: a new stream, or more of the same one.
    const QString &stream = m_watch.destination();
    if (stream != m_stall.stream || progress.fraction > m_stall.lastFraction) {
        m_stall.lastGrowth = now;
        m_stall.stream = stream;
        m_stall.lastFraction = progress.fraction;
    }
    if (!progress.bytesPerSecond)
        return;
    const double speed = *progress.bytesPerSecond;
    m_stall.bestSpeed = std::max(m_stall.bestSpeed, speed);
    if (speed * 20 < m_stall.bestSpeed) {
        if (m_stall.slowSince < 0)
            m_stall.slowSince = now;
    } else {
        m_stall.slowSince = -1;
    }
}

void DownloadSession::watchStall(quint64 attempt)
{
    if (attempt != m_attempt || !m_runner || !childRuns())
        return;
    const double now = m_in.scheduler->now();
    // yt-dlp's own sleep and the merge write nothing for a while, rightly.
    if (m_phase == Phase::sleeping || m_progress.merging())
        m_stall.lastGrowth = now;
    const bool stalled = now - m_stall.lastGrowth >= m_in.stallSeconds;
    const bool throttled = m_stall.slowSince >= 0 && now - m_stall.slowSince >= m_in.stallSeconds
        && now - m_lastThrottleRestart >= throttleRestartGap;
    if (stalled || throttled) {
        const Step step(*this);
        if (throttled && !stalled)
            m_lastThrottleRestart = now;
        m_restartCause = stalled ? Cause::stalled : Cause::throttled;
        restartRunning(m_restartCause);
        return;
    }
    m_stallCheck = m_in.scheduler->schedule(stallCheckSeconds, this, [this, attempt] { watchStall(attempt); });
}

void DownloadSession::updateNetworkWatch()
{
    if (!m_in.network)
        return;
    const DownloadJob *job = m_runningID ? m_store.find(*m_runningID) : nullptr;
    // A slow kind's pause is YouTube's, not the network's: a return cuts nothing short.
    const bool slow = job && job->status.kind() == Kind::retrying && job->status.failure().isSlow();
    const bool waiting
        = ((m_phase == Phase::waitingForRetry || m_phase == Phase::sleeping) && !slow) || m_wakePending;
    const auto address = waiting && job ? ProbeAddress::of(job->url, m_in.probeAddress) : std::nullopt;
    if (address)
        m_in.network->watch(address->host, address->port);
    else
        m_in.network->stopWatching();
}

void DownloadSession::stopped(const QUuid &id)
{
    rest(id, JobStatus(Kind::stopped));
    emit noticeRequested(Notice::of(Notice::Kind::stoppedCanContinue));
}

void DownloadSession::stopWaiting()
{
    const QUuid id = *m_runningID;
    rest(id, JobStatus(Kind::stoppedWhileWaiting));
    emit noticeRequested(Notice::of(Notice::Kind::paused));
}

// ---- output ----------------------------------------------------------------

void DownloadSession::showProgress(const QUuid &id, const JobStatus &status)
{
    m_store.setProgress(id, m_progress.value(), status);
}

void DownloadSession::outputLine(const QString &line, const QUuid &id)
{
    if (m_runningID != id || m_phase == Phase::idle || m_phase == Phase::waitingForRetry)
        return;
    const YtDlpEvent event = YtDlpOutput::classify(YtDlpOutput::withoutTerminalCodes(line));
    m_progress.feed(event);
    const std::optional<int> stuckFragment = m_watch.feed(event);
    if (!childRuns())
        return; // stopping or restarting: the child's last words change nothing

    const Step step(*this);
    switch (event.kind) {
    case YtDlpEvent::Kind::progress:
        noteProgress(event.progress);
        if (m_phase == Phase::sleeping)
            setPhase(Phase::running, m_runningID);
        showProgress(id, JobStatus::progressOf(m_progress.part(), event.progress));
        return;
    case YtDlpEvent::Kind::merging:
        showProgress(id, JobStatus(JobStatus::Kind::merging));
        return;
    case YtDlpEvent::Kind::retrying:
        if (stuckFragment) {
            PartialFiles::removeFragment(m_watch.destination(), *stuckFragment);
            restartRunning(Cause::fragmentStuck, *stuckFragment);
            return;
        }
        setPhase(Phase::sleeping, m_runningID);
        return;
    case YtDlpEvent::Kind::sleeping: {
        setPhase(Phase::sleeping, m_runningID);
        m_store.setStatus(id, JobStatus::ytDlpSleeping(m_watch.lastRetry(), event.seconds));
        return;
    }
    case YtDlpEvent::Kind::error: {
        m_store.setStatus(id, JobStatus::failing(event.failure));
        return;
    }
    default:
        return;
    }
}

} // namespace burb
