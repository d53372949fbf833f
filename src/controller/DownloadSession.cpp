#include "DownloadSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

#include <algorithm>
#include <limits>

#include "BurbError.h"
#include "DownloadCommand.h"
#include "FolderMaker.h"
#include "Graphemes.h"
#include "JobProgress.h"
#include "JobStore.h"
#include "OutputFile.h"
#include "PartialFiles.h"
#include "PostedRun.h"

namespace burb {

namespace {
constexpr double progressSaveInterval = 5.0;
// How often the server may refuse one fragment's range before it is fetched anew.
constexpr int rangeRefusalLimit = 3;
// How often the same merge failure may come back before the job stops retrying.
constexpr int mergeFailureLimit = 3;
// A yt-dlp fetching fragments in parallel answers the interrupt only when
// every thread's own retry pause is over, up to 90 s; during an outage
// nothing is in flight, so the termination request follows soon.
constexpr int networkRestartGraceMs = 250;
} // namespace

DownloadSession::DownloadSession(JobStore &store, Inputs inputs, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_in(std::move(inputs)),
      m_groupRecord(m_in.childGroupPath),
      m_lastProgressSave(-std::numeric_limits<double>::infinity())
{
    Q_ASSERT(m_in.scheduler);
    if (m_in.network)
        connect(m_in.network, &NetworkWatch::returned, this, &DownloadSession::networkReturned);
}

int DownloadSession::retryPause(qint64 attempts)
{
    const qint64 k = std::clamp<qint64>(attempts - 1, 0, 5);
    return int(std::min<qint64>(90, 5 * (qint64(1) << k)));
}

ToolSet DownloadSession::findTools() const
{
    return ToolSet::find(m_in.toolContext ? m_in.toolContext() : ToolPaths::Context::system());
}

void DownloadSession::setPhase(Phase phase, const std::optional<QUuid> &id)
{
    if (phase == m_phase && id == m_runningID)
        return;
    m_phase = phase;
    m_runningID = id;
    if (phase != Phase::running)
        m_ytdlpSleeping = false;
    updateNetworkWatch();
    emit phaseChanged();
}

void DownloadSession::cancelRetry()
{
    if (m_retry)
        m_retry->cancel();
    m_retry.reset();
    ++m_retryToken; // a retry already on its way is now stale
}

void DownloadSession::becomeIdle()
{
    m_runner.reset();
    cancelRetry();
    setPhase(Phase::idle, std::nullopt);
}

// ---- the user's operations -------------------------------------------------

const DownloadJob *DownloadSession::startable(const QUuid &id)
{
    if (m_shuttingDown)
        return nullptr;
    if (m_phase != Phase::idle) {
        emit noticeRequested(QStringLiteral("Сначала останови текущую загрузку"));
        return nullptr;
    }
    const DownloadJob *job = m_store.find(id);
    return job && job->state != JobState::finished ? job : nullptr;
}

void DownloadSession::resume(const QUuid &id)
{
    const DownloadJob *job = startable(id);
    if (!job)
        return;
    const QString folder = job->folderPath;

    const ToolSet tools = findTools();
    if (const auto missing = tools.firstMissing()) {
        m_store.pause(id, BurbError::missingTool(*missing).errorDescription());
        emit noticeRequested(QStringLiteral("Не найден ") + *missing);
        emit toolMissing(id);
        return;
    }
    const auto folderMade = makeFolder(folder);
    if (!folderMade) {
        m_store.pause(id, QStringLiteral("Папка недоступна: ") + folderMade.error().description());
        return;
    }
    m_store.select(id);
    startAttempt(id, tools);
    if (m_phase == Phase::running && m_runningID == id)
        emit kwaRequested(1);
}

void DownloadSession::startOver(const QUuid &id)
{
    const DownloadJob *job = startable(id);
    if (!job)
        return;
    PartialFiles::removeAllButFinished(job->folderPath, job->outputBase);
    m_store.update(id, [](DownloadJob &j) {
        j.progress = 0.0;
        j.lastMessage = QStringLiteral("Начинаю заново");
    });
    m_store.persist();
    resume(id);
}

void DownloadSession::stop()
{
    switch (m_phase) {
    case Phase::idle:
        cancelRetry(); // a stray timer must not fire later
        return;
    case Phase::running:
        stopRunning();
        return;
    case Phase::stopping:
        return; // the stop is under way; the child's exit completes it
    case Phase::restarting:
        // The child is already being stopped; the user's stop wins over the restart.
        setPhase(Phase::stopping, m_runningID);
        emit noticeRequested(QStringLiteral("Останавливаю без удаления частичных файлов…"));
        return;
    case Phase::waitingForRetry:
        stopWaiting();
        return;
    }
}

void DownloadSession::shutdown()
{
    m_shuttingDown = true;
    cancelRetry();
    if (m_runner)
        m_runner->stop();
    // The user asked for this stop; the next start must not undo it.
    if (m_phase == Phase::stopping && m_runningID)
        m_store.update(*m_runningID, [](DownloadJob &job) {
            job.state = JobState::paused;
            job.lastMessage = QStringLiteral("Остановлено. Частичные файлы сохранены.");
        });
}

// ---- transitions -----------------------------------------------------------

void DownloadSession::startAttempt(const QUuid &id, const ToolSet &tools, const QString &why)
{
    const DownloadJob *found = m_store.find(id);
    if (!found) {
        becomeIdle();
        return;
    }
    if (!tools.ytdlp) {
        // Only a retry gets here (resume has looked already). Leaving the job
        // "retrying" with nothing scheduled would keep the app busy for ever.
        becomeIdle();
        m_store.pause(id, BurbError::missingTool(QStringLiteral("yt-dlp")).errorDescription());
        emit noticeRequested(QStringLiteral("Не найден yt-dlp"));
        emit toolMissing(id);
        return;
    }
    if (m_in.versions) {
        if (const auto version = m_in.versions->version(*tools.ytdlp); version && version->outdated()) {
            // It would refuse the command line at every attempt.
            becomeIdle();
            m_store.pause(id, version->outdatedText());
            emit noticeRequested(version->outdatedText());
            return;
        }
        m_in.versions->probe(*tools.ytdlp, tools.environment);
    }
    const DownloadJob copy = *found;

    setPhase(Phase::running, id);
    m_store.update(id, [&why](DownloadJob &job) {
        job.state = JobState::downloading;
        job.attempts += 1;
        job.lastMessage = (why.isEmpty() ? QStringLiteral("Подключение к YouTube…") : why)
            + QStringLiteral(" (попытка %1)").arg(job.attempts);
    });
    m_store.persist();
    emit noticeRequested(QStringLiteral("Скачивание: ") + copy.title);

    auto runner = std::make_shared<ProcessRunner>();
    m_runner = runner;
    m_lastError.clear();
    m_usageError.clear();
    m_progress.reset(copy.progress);
    m_destination.clear();
    m_rangeRefusals.clear();
    const quint64 attempt = ++m_attempt;
    const auto started = startPosted(
        *runner, this, *tools.ytdlp, DownloadCommand::arguments(copy, tools.runtimeArgs),
        DownloadCommand::environment(tools.environment),
        [this, id](const QString &line) { outputLine(line, id); },
        [this, attempt, id](int code, bool cancelled) { childExited(attempt, id, code, cancelled); });
    if (!started) {
        becomeIdle();
        m_store.pause(id, QStringLiteral("Не удалось запустить: ") + started.error().description());
        return;
    }
    // Should the app be killed, the next start ends what is left of the group.
    m_groupRecord.remember(runner->processId());
}

void DownloadSession::childExited(quint64 attempt, const QUuid &id, int code, bool cancelled)
{
    if (m_shuttingDown)
        return;
    // Only the current child's exit counts.
    if (attempt != m_attempt || !m_runner || m_runningID != id)
        return;
    m_runner.reset();
    m_groupRecord.forget();
    if (m_phase == Phase::restarting)
        restarted(id);
    else if (cancelled || m_phase == Phase::stopping)
        stopped(id);
    else if (code == 2 && !m_usageError.isEmpty())
        refused(id);
    else if (code != 0 && sameMergeFailureAgain(id) >= mergeFailureLimit)
        giveUp(id);
    else if (code != 0)
        scheduleRetry(id, code);
    else if (!finishedFileExists(id))
        scheduleRetry(id, std::nullopt); // success without the file is a failure
    else
        complete(id);
}

int DownloadSession::sameMergeFailureAgain(const QUuid &id)
{
    if (!PartialFiles::isPostprocessingFailure(m_lastError)) {
        m_mergeFailures = {};
        return 0;
    }
    if (m_mergeFailures.job != id || m_mergeFailures.error != m_lastError)
        m_mergeFailures = {id, m_lastError, 0};
    return ++m_mergeFailures.count;
}

QString DownloadSession::poisonedPrefix() { return QStringLiteral("Склейка не удаётся: "); }

// No retry can help a command line yt-dlp does not understand (an old
// release): the job waits for the user instead of failing for ever.
void DownloadSession::refused(const QUuid &id)
{
    becomeIdle();
    m_store.pause(id, m_usageError);
    emit noticeRequested(QStringLiteral("yt-dlp не принял команду"));
}

void DownloadSession::giveUp(const QUuid &id)
{
    m_mergeFailures = {};
    becomeIdle();
    m_store.pause(id, poisonedPrefix() + m_lastError
                          + QStringLiteral(". Частичные файлы повреждены — нажми «Начать заново»."));
    emit noticeRequested(QStringLiteral("Загрузка остановлена: файлы повреждены"));
}

void DownloadSession::complete(const QUuid &id)
{
    becomeIdle();
    const bool found = m_store.update(id, [](DownloadJob &job) {
        job.progress = 1.0;
        job.state = JobState::finished;
        job.lastMessage = QStringLiteral("Готово! Видео сохранено в папке.");
    });
    if (found)
        m_store.persist();
    emit noticeRequested(QStringLiteral("Загрузка завершена ✓"));
    emit kwaRequested(3);
    emit completed(id);
}

bool DownloadSession::finishedFileExists(const QUuid &id) const
{
    const DownloadJob *job = m_store.find(id);
    return job && OutputFile::find(job->folderPath, job->outputBase).has_value();
}

void DownloadSession::scheduleRetry(const QUuid &id, std::optional<int> code)
{
    const DownloadJob *failed = m_store.find(id);
    if (!failed) {
        becomeIdle();
        return;
    }
    const int pause = retryPause(failed->attempts);
    // After a failed write the stream being written may end in half a
    // fragment, which a resume would keep: that stream starts over.
    if (PartialFiles::isWriteFailure(m_lastError))
        PartialFiles::remove(failed->folderPath, failed->outputBase);
    const QString cause = code ? QStringLiteral("Сбой (код %1).").arg(*code)
                               : QStringLiteral("Готовый файл не найден.");
    // yt-dlp's own reason, so that a failure that repeats can be understood.
    const QString reason = m_lastError.isEmpty() ? QString() : QStringLiteral(" Причина: ") + m_lastError;
    m_store.update(id, [&cause, &reason, pause](DownloadJob &job) {
        job.state = JobState::retrying;
        job.lastMessage =
            cause + QStringLiteral(" Новая попытка через %1 с. Попыток без ограничений.").arg(pause) + reason;
    });
    m_store.persist();
    emit noticeRequested(QStringLiteral("Жду восстановления соединения…"));
    // The job stays the running one through the pause: nothing else may start.
    setPhase(Phase::waitingForRetry, id);
    cancelRetry();
    const quint64 token = m_retryToken;
    m_retry = m_in.scheduler->schedule(pause, this, [this, token] { retryDue(token); });
}

void DownloadSession::retryDue(quint64 token)
{
    // Only the retry that is still pending may launch; a stop or a resume
    // since then has made it stale.
    if (m_phase != Phase::waitingForRetry || token != m_retryToken || !m_runningID)
        return;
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
    emit noticeRequested(QStringLiteral("Останавливаю без удаления частичных файлов…"));
}

void DownloadSession::restartRunning(const QString &why, int terminateAfterMs)
{
    setPhase(Phase::restarting, m_runningID);
    if (m_runningID)
        m_store.update(*m_runningID, [&why](DownloadJob &job) { job.lastMessage = why; });
    if (m_runner)
        m_runner->stop(terminateAfterMs);
}

void DownloadSession::restarted(const QUuid &id)
{
    m_runner.reset();
    startAttempt(id, findTools(), std::exchange(m_restartReason, QString()));
}

void DownloadSession::networkReturned()
{
    const QString back = QStringLiteral("Сеть вернулась — продолжаю");
    if (m_phase == Phase::waitingForRetry && m_runningID) {
        const QUuid id = *m_runningID;
        cancelRetry();
        startAttempt(id, findTools(), back);
    } else if (m_phase == Phase::running && m_ytdlpSleeping) {
        // Its own pause may last a minute and a half; a new run resumes from
        // the partial files at once.
        m_restartReason = back;
        restartRunning(back, networkRestartGraceMs);
    }
}

void DownloadSession::updateNetworkWatch()
{
    if (!m_in.network)
        return;
    const bool waiting = m_phase == Phase::waitingForRetry || (m_phase == Phase::running && m_ytdlpSleeping);
    const DownloadJob *job = m_runningID ? m_store.find(*m_runningID) : nullptr;
    if (!waiting || !job) {
        m_in.network->stopWatching();
        return;
    }
    QString host;
    quint16 port = 443;
    if (!m_in.probeAddress.isEmpty()) {
        const qsizetype colon = m_in.probeAddress.lastIndexOf(QLatin1Char(':'));
        host = colon > 0 ? m_in.probeAddress.left(colon) : m_in.probeAddress;
        if (colon > 0)
            port = quint16(m_in.probeAddress.mid(colon + 1).toUShort());
    } else {
        const QUrl url(job->url);
        host = url.host();
        port = quint16(url.port(url.scheme() == u"http" ? 80 : 443));
    }
    if (host.isEmpty() || port == 0)
        m_in.network->stopWatching();
    else
        m_in.network->watch(host, port);
}

void DownloadSession::stopped(const QUuid &id)
{
    becomeIdle();
    m_store.pause(id, QStringLiteral("Остановлено. Частичные файлы сохранены."));
    emit noticeRequested(QStringLiteral("Загрузка остановлена — можно продолжить"));
}

void DownloadSession::stopWaiting()
{
    const QUuid id = *m_runningID;
    becomeIdle();
    m_store.pause(id, QStringLiteral("Остановлено. Можно продолжить."));
    emit noticeRequested(QStringLiteral("Загрузка приостановлена"));
}

// ---- output ----------------------------------------------------------------

void DownloadSession::noteDestination(const QString &line)
{
    static const QString mark = QStringLiteral("[download] Destination: ");
    const qsizetype at = line.indexOf(mark);
    if (at >= 0)
        m_destination = line.mid(at + mark.size());
}

// A fragment that was complete but never renamed makes the server answer 416
// to every resumed request, and yt-dlp retries it for ever. Its partial file
// goes, and the run starts again: one fragment is fetched anew.
bool DownloadSession::refusedRangeTooOften(const QString &line)
{
    static const QRegularExpression refused(QStringLiteral("HTTP Error 416\\b.*Retrying fragment (\\d+)"));
    const auto match = refused.match(line);
    if (!match.hasMatch())
        return false;
    const int fragment = match.captured(1).toInt();
    if (++m_rangeRefusals[fragment] < rangeRefusalLimit || m_destination.isEmpty())
        return false;
    const QString stem = m_destination + QStringLiteral(".part-Frag") + QString::number(fragment);
    QFile::remove(stem);
    QFile::remove(stem + QStringLiteral(".part"));
    restartRunning(QStringLiteral("Фрагмент %1 застрял — начинаю его заново").arg(fragment));
    return true;
}

void DownloadSession::outputLine(const QString &line, const QUuid &id)
{
    if (m_runningID != id || m_phase == Phase::idle || m_phase == Phase::waitingForRetry)
        return;
    static const QRegularExpression terminalCodes(QStringLiteral("\\x{1B}\\[[0-9;]*[A-Za-z]"));
    QString clean = line;
    if (clean.contains(QChar(0x1B)))
        clean.remove(terminalCodes);

    m_progress.feed(clean);
    const bool sleeping = clean.startsWith(QLatin1String("Sleeping "))
        || (clean.contains(QLatin1String("Retrying")) && clean.contains(QLatin1String("/inf)")));
    const bool progressLine = m_progress.lastWasProgress();
    if (sleeping != m_ytdlpSleeping && (sleeping || progressLine)) {
        m_ytdlpSleeping = sleeping;
        updateNetworkWatch();
    }
    if (progressLine) {
        const double now = m_in.scheduler->now();
        const bool saveDue = now - m_lastProgressSave > progressSaveInterval;
        const double progress = m_progress.value();
        const bool found = m_store.setProgress(id, progress, Graphemes::last(clean, 180));
        if (found && saveDue)
            m_store.persist();
        if (saveDue)
            m_lastProgressSave = now;
        return;
    }
    if (clean.contains(QLatin1String("ERROR:")))
        m_lastError = Graphemes::last(clean, 200);
    if (clean.contains(QLatin1String("yt-dlp: error:")) || clean.contains(QLatin1String("no such option")))
        m_usageError = Graphemes::last(clean, 200);
    noteDestination(clean);
    if (m_phase == Phase::running && refusedRangeTooOften(clean))
        return;
    if (clean.startsWith(QLatin1String("[Merger]"))) {
        const double progress = m_progress.value();
        m_store.update(id, [progress](DownloadJob &job) {
            job.progress = progress;
            job.lastMessage = QStringLiteral("Склеиваю видео и звук…");
        });
        return;
    }
    if (clean.contains(QLatin1String("ERROR:")) || clean.contains(QLatin1String("[download]"))
        || clean.contains(QLatin1String("[Merger]"))) {
        m_store.update(id, [&clean](DownloadJob &job) { job.lastMessage = Graphemes::last(clean, 200); });
    }
}

} // namespace burb
