#include "JobQueue.h"

#include <QTimer>

#include "controller/DownloadSession.h"
#include "controller/JobStore.h"

namespace burb {

JobQueue::JobQueue(JobStore &store, DownloadSession &session, QObject *parent)
    : QObject(parent), m_store(store), m_session(session)
{
    connect(&m_session, &DownloadSession::phaseChanged, this, &JobQueue::phaseChanged);
}

bool JobQueue::passesAfter(const JobStatus &status)
{
    using Kind = JobStatus::Kind;
    switch (status.kind()) {
    case Kind::finished:
    case Kind::fileTooLarge:   // this file, on this file system
    case Kind::commandRefused: // the same command fails every video alike, but retrying cannot mend it
    case Kind::damaged:        // given up: this job's partial files
    case Kind::nameRefused:    // this title
    case Kind::badRecord:
        return true;
    default:
        return false;
    }
}

void JobQueue::add(const QUuid &id, bool save)
{
    const DownloadJob *job = m_store.find(id);
    if (!job || job->state == JobState::finished || m_session.runningID() == id)
        return;
    const JobStore::Batch batch(m_store);
    m_store.update(id, [](DownloadJob &j) {
        j.state = JobState::paused;
        j.setStatus(JobStatus(JobStatus::Kind::queued));
    });
    m_store.enqueue(id);
    if (save)
        m_store.persist();
}

void JobQueue::remove(const QUuid &id)
{
    if (!m_store.isQueued(id))
        return;
    const JobStore::Batch batch(m_store);
    m_store.dequeue(id);
    m_store.update(id, [](DownloadJob &j) {
        if (j.status.kind() == JobStatus::Kind::queued)
            j.setStatus(JobStatus(JobStatus::Kind::stopped));
    });
    m_store.persist();
}

void JobQueue::move(const QUuid &id, int by)
{
    const qsizetype before = m_store.queue().indexOf(id);
    m_store.moveInQueue(id, by);
    if (m_store.queue().indexOf(id) != before)
        m_store.persist();
}

void JobQueue::release()
{
    m_store.setQueueHeld(false);
}

void JobQueue::hold()
{
    m_store.setQueueHeld(true);
}

void JobQueue::phaseChanged()
{
    if (m_session.isBusy()) {
        m_ran = m_session.runningID();
        makeWay();
        return;
    }
    const std::optional<QUuid> ran = std::exchange(m_ran, std::nullopt);
    const DownloadJob *job = ran ? m_store.find(*ran) : nullptr;
    // A job removed while it ran is no reason to wait either.
    const bool passes = !job || job->state == JobState::finished || passesAfter(job->status);
    if (ran && passes)
        goOn();
}

// A video that is unavailable (private, removed, not in this country) is
// this video's own cause, yet it waits half an hour between tries: it goes
// to the back of the line and the next one starts; alone, it keeps its pace.
void JobQueue::makeWay()
{
    if (m_session.phase() != DownloadSession::Phase::waitingForRetry || m_store.queue().isEmpty()
        || m_store.queueHeld() || m_makingWay)
        return;
    const DownloadJob *job = m_session.runningID() ? m_store.find(*m_session.runningID()) : nullptr;
    if (!job || job->status.kind() != JobStatus::Kind::retrying
        || job->status.failure().kind != YtDlpFailure::Kind::unavailable)
        return;
    m_makingWay = true;
    const QUuid id = job->id;
    QTimer::singleShot(0, this, [this, id] {
        m_makingWay = false;
        if (m_session.phase() != DownloadSession::Phase::waitingForRetry || m_session.runningID() != id
            || m_store.queue().isEmpty() || m_store.queueHeld())
            return;
        m_session.stop();
        add(id);
        goOn();
    });
}

void JobQueue::goOn()
{
    // Started from the event loop, never from inside the session's own step.
    if (m_goOnPosted)
        return;
    m_goOnPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_goOnPosted = false;
        if (m_store.queueHeld() || !m_store.isLoaded() || m_session.isBusy())
            return;
        bool dropped = false;
        while (!m_store.queue().isEmpty()) {
            const QUuid next = m_store.queue().first();
            const DownloadJob *job = m_store.find(next);
            const JobStore::Batch batch(m_store);
            m_store.dequeue(next);
            if (!job || job->state != JobState::paused) {
                dropped = true;
                continue;
            }
            // Its start saves the job as downloading and the queue without it, together.
            m_session.resume(next);
            return;
        }
        if (dropped)
            m_store.persist();
    });
}

} // namespace burb
