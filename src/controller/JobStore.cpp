#include "JobStore.h"

#include <QDateTime>
#include <QFileInfo>

#include "model/ReferenceDate.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"
#include "model/SavedJobCheck.h"
#include "model/StatusText.h"

namespace burb {

namespace {

bool somethingAt(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

} // namespace

JobStore::JobStore(
    QString statePath, const QString &defaultFolder, Scheduler *clock, StateWriter::Mode writing, QObject *parent)
    : QObject(parent), m_statePath(std::move(statePath)), m_clock(clock), m_writer(writing)
{
    connect(&m_writer, &StateWriter::written, this, &JobStore::written);
    const std::optional<PersistedData> saved = StateStore::load(m_statePath);
    m_damagedStatePending = !saved && somethingAt(m_statePath);
    m_folderPath = saved ? saved->folder : defaultFolder;
    m_cookiesBrowser = saved ? saved->cookiesBrowser : QStringLiteral("none");
    if (saved)
        m_jobs = saved->jobs;
    // Kept, so nothing is lost, but never run.
    for (DownloadJob &job : m_jobs) {
        const auto problem = job.state == JobState::finished ? std::nullopt : SavedJobCheck::problem(job);
        if (!problem)
            continue;
        job.state = JobState::paused;
        job.reasons.rest = JobReason::badRecord;
        job.lastMessage = StatusText::badRecord(*problem);
        ++m_changes;
    }
    // Whatever changes is unsaved until the next save.
    for (auto changed : {&JobStore::jobsChanged, &JobStore::folderPathChanged, &JobStore::cookiesBrowserChanged})
        connect(this, changed, this, [this] { ++m_changes; });
    connect(this, &JobStore::jobChanged, this, [this] { ++m_changes; });
    if (!m_jobs.isEmpty())
        m_selectedJobID = m_jobs.last().id;
}

const DownloadJob *JobStore::find(const QUuid &id) const
{
    for (const DownloadJob &job : m_jobs) {
        if (job.id == id)
            return &job;
    }
    return nullptr;
}

std::optional<DownloadJob> JobStore::selectedJob() const
{
    if (!m_selectedJobID)
        return std::nullopt;
    if (const DownloadJob *job = find(*m_selectedJobID))
        return *job;
    return std::nullopt;
}

void JobStore::select(const std::optional<QUuid> &id)
{
    if (id == m_selectedJobID)
        return;
    m_selectedJobID = id;
    emit selectionChanged();
}

std::optional<QUuid> JobStore::recoverInterrupted()
{
    std::optional<QUuid> last;
    for (DownloadJob &job : m_jobs) {
        if (job.state == JobState::downloading || job.state == JobState::retrying) {
            job.state = JobState::paused;
            job.reasons.rest = JobReason::interrupted;
            job.lastMessage = StatusText::interrupted();
            ++m_changes;
            last = job.id;
        }
    }
    if (last)
        select(last);
    return last;
}

void JobStore::append(const DownloadJob &job)
{
    m_jobs.append(job);
    emit jobsChanged();
}

void JobStore::remove(const QUuid &id)
{
    if (m_jobs.removeIf([&id](const DownloadJob &job) { return job.id == id; }) > 0)
        emit jobsChanged();
}

bool JobStore::update(const QUuid &id, const std::function<void(DownloadJob &)> &change)
{
    for (DownloadJob &job : m_jobs) {
        if (job.id != id)
            continue;
        const DownloadJob before = job;
        change(job);
        if (!(job == before))
            emit jobChanged(id);
        return true;
    }
    return false;
}

bool JobStore::setProgress(const QUuid &id, double progress, const QString &message)
{
    for (DownloadJob &job : m_jobs) {
        if (job.id != id)
            continue;
        if (job.progress != progress || job.lastMessage != message) {
            job.progress = progress;
            job.lastMessage = message;
            emit jobChanged(id);
        }
        return true;
    }
    return false;
}

void JobStore::setFolderPath(const QString &folder)
{
    if (folder == m_folderPath)
        return;
    m_folderPath = folder;
    emit folderPathChanged();
}

void JobStore::setCookiesBrowser(const QString &browser)
{
    if (browser == m_cookiesBrowser)
        return;
    m_cookiesBrowser = browser;
    emit cookiesBrowserChanged();
}

void JobStore::pause(const QUuid &id, JobReason reason, const QString &message)
{
    const bool found = update(id, [reason, &message](DownloadJob &job) {
        job.state = JobState::paused;
        job.reasons.rest = reason;
        job.lastMessage = message;
    });
    if (found)
        persist();
}

bool JobStore::persist()
{
    const QString prefix = QStringLiteral("Не удаётся сохранить состояние: ");
    if (m_damagedStatePending) {
        if (somethingAt(m_statePath)) {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(
                qint64((m_clock->now() + ReferenceDate::unixOffsetSeconds) * 1000.0), Qt::UTC);
            m_writer.flush(); // nothing may be written over it before it is moved
            const auto kept = StateStore::keepDamaged(m_statePath, now);
            if (!kept) {
                setSaveError(prefix + kept.error().description());
                return false;
            }
        }
        m_damagedStatePending = false;
    }
    // The number is known only once submitted; in place, the answer comes
    // inside submit, so the pair is noted first under the next number.
    m_inFlight.append({m_writer.submittedCount() + 1, m_changes});
    m_changesSubmitted = m_changes;
    m_writer.submit(PersistedData{m_jobs, m_folderPath, m_cookiesBrowser}, m_statePath);
    return m_writer.mode() == StateWriter::Mode::background || !m_saveError;
}

bool JobStore::persistChanges()
{
    // What is already on its way lands with the flush.
    if (m_changes == m_changesSubmitted && !m_saveError && !m_damagedStatePending)
        return true;
    return persist();
}

qint64 JobStore::stateFileBytes() const
{
    return QFileInfo(m_statePath).size();
}

void JobStore::flush()
{
    m_writer.flush();
}

void JobStore::written(quint64 number, const QString &error)
{
    quint64 changes = 0;
    bool known = false;
    // States the writer skipped (replaced by newer ones) are dropped too.
    while (!m_inFlight.isEmpty() && m_inFlight.first().first <= number) {
        const auto [done, count] = m_inFlight.takeFirst();
        if (done == number) {
            changes = count;
            known = true;
        }
    }
    if (!known)
        return;
    if (!error.isEmpty()) {
        setSaveError(QStringLiteral("Не удаётся сохранить состояние: ") + error);
        return;
    }
    m_changesOnDisk = std::max(m_changesOnDisk, changes);
    setSaveError(std::nullopt);
}

JobStore::~JobStore()
{
    m_writer.flush();
}

void JobStore::setSaveError(const std::optional<QString> &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    emit saveErrorChanged();
}

} // namespace burb
