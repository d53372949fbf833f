#include "JobStore.h"

#include <QDateTime>
#include <QFileInfo>

#include <limits>
#include <utility>


#include "model/ReferenceDate.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"

namespace burb {

namespace {

constexpr double progressSaveInterval = 5.0;
constexpr double progressSaveBytesPerSecond = 64.0 * 1024;

bool somethingAt(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

} // namespace

JobStore::JobStore(QString statePath, const QString &defaultFolder, Scheduler *clock, StateWriter::Mode threading,
    StatusWords words, QObject *parent)
    : QObject(parent), m_statePath(std::move(statePath)), m_clock(clock), m_folderPath(defaultFolder),
      m_cookiesBrowser(QStringLiteral("none")),
      m_writer(threading, [words = std::move(words)](const PersistedData &data, const QString &path) {
          return StateStore::save(data, path, words);
      }),
      m_loader(m_statePath, [this](StateLoader::Loaded loaded) { apply(std::move(loaded)); }),
      m_lastProgressSave(-std::numeric_limits<double>::infinity()),
      m_stateBytesCheckedAt(-std::numeric_limits<double>::infinity())
{
    connect(&m_writer, &StateWriter::written, this, &JobStore::written);
    // Whatever changes is unsaved until the next save; a job's change is
    // counted where it is made, since its announcement may wait for a batch.
    for (auto changed : {&JobStore::jobsChanged, &JobStore::folderPathChanged, &JobStore::cookiesBrowserChanged,
             &JobStore::queueChanged})
        connect(this, changed, this, [this] { m_changes += m_applyingLoad ? 0 : 1; });
    if (threading == StateWriter::Mode::inPlace) {
        apply(StateLoader::Loaded::read(m_statePath));
        return;
    }
    // A long history must not keep the window from showing.
    m_loading = true;
    m_loader.startSoon();
}

void JobStore::finishLoading()
{
    if (m_loading)
        m_loader.finish();
}

void JobStore::releaseLoad()
{
    if (m_loading)
        m_loader.release();
}

void JobStore::apply(StateLoader::Loaded loaded)
{
    if (!m_loading && m_applied)
        return;
    m_loading = false;
    m_applied = true;
    m_damagedStatePending = loaded.damaged;
    m_changes += quint64(loaded.fixed);
    if (!loaded.data) {
        emit this->loaded();
        return;
    }
    // What the user did while it was read stays: a folder or browser chosen,
    // jobs added after the saved ones.
    m_applyingLoad = true;
    if (!m_folderChosen && m_folderPath != loaded.data->folder) {
        m_folderPath = loaded.data->folder;
        emit folderPathChanged();
    }
    if (!m_cookiesChosen && m_cookiesBrowser != loaded.data->cookiesBrowser) {
        m_cookiesBrowser = loaded.data->cookiesBrowser;
        emit cookiesBrowserChanged();
    }
    const bool jobsRead = !loaded.data->jobs.isEmpty();
    if (jobsRead) {
        const QList<DownloadJob> added = std::move(m_jobs);
        m_jobs = std::move(loaded.data->jobs);
        m_jobs.append(added);
        emit jobsChanged();
    }
    if (!loaded.data->queue.isEmpty() || loaded.data->queueHeld) {
        m_queue = loaded.data->queue + m_queue;
        m_queueHeld = loaded.data->queueHeld;
        emit queueChanged();
    }
    if (jobsRead && !m_selectedJobID) {
        m_selectedJobID = m_jobs.last().id;
        announceSelection();
    }
    m_applyingLoad = false;
    emit this->loaded();
    // Saves asked for while it was read were held back; they go now.
    if (m_changes != m_changesSubmitted && m_saveWanted)
        persist();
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
    announceSelection();
}

void JobStore::announceSelection()
{
    if (m_batches > 0)
        m_selectionHeld = true;
    else
        emit selectionChanged();
}

void JobStore::changed(const QUuid &id)
{
    if (!m_applyingLoad)
        ++m_changes;
    if (m_batches == 0) {
        emit jobChanged(id);
        return;
    }
    if (!m_heldChanges.contains(id))
        m_heldChanges.append(id);
}

void JobStore::Batch::release()
{
    if (!m_store)
        return;
    JobStore *store = std::exchange(m_store, nullptr);
    if (--store->m_batches == 0)
        store->releaseBatch();
}

void JobStore::releaseBatch()
{
    const QList<QUuid> held = std::exchange(m_heldChanges, {});
    for (const QUuid &id : held)
        emit jobChanged(id);
    if (std::exchange(m_selectionHeld, false))
        emit selectionChanged();
}

std::optional<QUuid> JobStore::recoverInterrupted()
{
    std::optional<QUuid> last;
    for (DownloadJob &job : m_jobs) {
        if (job.state == JobState::downloading || job.state == JobState::retrying) {
            job.state = JobState::paused;
            job.setStatus(JobStatus(JobStatus::Kind::interrupted));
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
    dequeue(id);
    if (m_jobs.removeIf([&id](const DownloadJob &job) { return job.id == id; }) > 0)
        emit jobsChanged();
}

void JobStore::enqueue(const QUuid &id)
{
    if (m_queue.contains(id) || !find(id))
        return;
    m_queue.append(id);
    emit queueChanged();
}

void JobStore::dequeue(const QUuid &id)
{
    if (m_queue.removeAll(id) > 0)
        emit queueChanged();
}

void JobStore::moveInQueue(const QUuid &id, int by)
{
    const qsizetype from = m_queue.indexOf(id);
    if (from < 0)
        return;
    const qsizetype to = std::clamp<qsizetype>(from + by, 0, m_queue.size() - 1);
    if (to == from)
        return;
    m_queue.move(from, to);
    emit queueChanged();
}

void JobStore::setQueueHeld(bool held)
{
    if (held == m_queueHeld)
        return;
    m_queueHeld = held;
    emit queueChanged();
}

bool JobStore::update(const QUuid &id, const std::function<void(DownloadJob &)> &change)
{
    for (DownloadJob &job : m_jobs) {
        if (job.id != id)
            continue;
        const DownloadJob before = job;
        change(job);
        if (!(job == before))
            changed(id);
        return true;
    }
    return false;
}

bool JobStore::setProgress(const QUuid &id, double progress, const JobStatus &status)
{
    DownloadJob *found = nullptr;
    for (DownloadJob &job : m_jobs) {
        if (job.id == id) {
            found = &job;
            break;
        }
    }
    if (!found)
        return false;
    if (found->progress != progress || found->status != status || !found->lastMessage.isEmpty()) {
        found->progress = progress;
        found->setStatus(status);
        changed(id);
    }
    const double now = m_clock->now();
    if (now - m_lastProgressSave <= progressSaveInterval)
        return true;
    // The file's size is looked up only once a save may be due, and at most
    // once a second: a flood of lines must not become a flood of stats.
    if (now - m_stateBytesCheckedAt >= 1.0) {
        m_stateBytes = stateFileBytes();
        m_stateBytesCheckedAt = now;
    }
    if (now - m_lastProgressSave > double(m_stateBytes) / progressSaveBytesPerSecond) {
        m_lastProgressSave = now;
        persist();
    }
    return true;
}

bool JobStore::setStatus(const QUuid &id, const JobStatus &status)
{
    return update(id, [&status](DownloadJob &job) { job.setStatus(status); });
}

void JobStore::setFolderPath(const QString &folder)
{
    m_folderChosen = m_folderChosen || m_loading;
    if (folder == m_folderPath)
        return;
    m_folderPath = folder;
    emit folderPathChanged();
}

void JobStore::setCookiesBrowser(const QString &browser)
{
    m_cookiesChosen = m_cookiesChosen || m_loading;
    if (browser == m_cookiesBrowser)
        return;
    m_cookiesBrowser = browser;
    emit cookiesBrowserChanged();
}

void JobStore::pause(const QUuid &id, const JobStatus &rest)
{
    const bool found = update(id, [&rest](DownloadJob &job) {
        job.state = JobState::paused;
        job.setStatus(rest);
    });
    if (found)
        persist();
}

bool JobStore::persist()
{
    // Written before the saved list is read, the file would lose it.
    if (m_loading) {
        m_saveWanted = true;
        return true;
    }
    if (m_damagedStatePending) {
        if (somethingAt(m_statePath)) {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(
                qint64((m_clock->now() + ReferenceDate::unixOffsetSeconds) * 1000.0), Qt::UTC);
            m_writer.flush(); // nothing may be written over it before it is moved
            const auto kept = StateStore::keepDamaged(m_statePath, now);
            if (!kept) {
                setSaveError(kept.error().description());
                return false;
            }
        }
        m_damagedStatePending = false;
    }
    // The number is known only once submitted; in place, the answer comes
    // inside submit, so the pair is noted first under the next number.
    m_inFlight.append({m_writer.submittedCount() + 1, m_changes});
    m_changesSubmitted = m_changes;
    m_writer.submit(PersistedData{m_jobs, m_folderPath, m_cookiesBrowser, m_queue, m_queueHeld}, m_statePath);
    return m_writer.mode() == StateWriter::Mode::background || !m_saveError;
}

bool JobStore::persistChanges()
{
    if (m_loading && !m_saveWanted)
        return true; // nothing but the read itself: the file stays as it is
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
        setSaveError(error);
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
    if (error) {
        // Tried again by itself, with a growing pause, until it works: the
        // folder may be writable again before anything else changes.
        if (!m_saveRetry || !m_saveRetry->pending()) {
            const double pause = std::min(saveRetryLongest, saveRetryFirst * double(1 << std::min(m_saveRetries, 6)));
            ++m_saveRetries;
            m_saveRetry = m_clock->schedule(pause, this, [this] { persist(); });
        }
    } else {
        m_saveRetries = 0;
        if (m_saveRetry)
            m_saveRetry->cancel();
        m_saveRetry.reset();
    }
    if (error == m_saveError)
        return;
    m_saveError = error;
    emit saveErrorChanged();
}

} // namespace burb
