// State, start-up and persistence of the controller.
#include "BurbViewModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

#include <limits>

#include "ReferenceDate.h"
#include "StateStore.h"

namespace burb {

namespace {
const QString readyNotice = QStringLiteral("Готов к работе");
const QString noLinkMessage = QStringLiteral("Вставь ссылку на YouTube — сведения появятся автоматически.");
} // namespace

BurbDependencies BurbDependencies::system(Scheduler *scheduler)
{
    BurbDependencies deps;
    deps.scheduler = scheduler;
    deps.statePath = StateStore::storagePath();
    const QStringList downloads = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    deps.defaultFolder = downloads.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : downloads.first();
    deps.toolContext = [] { return ToolPaths::Context::system(); };
    return deps;
}

BurbViewModel::BurbViewModel(BurbDependencies dependencies, QObject *parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_analysisMessage(noLinkMessage),
      m_notice(readyNotice),
      m_lastProgressSave(-std::numeric_limits<double>::infinity())
{
    Q_ASSERT(m_deps.scheduler);
    if (m_deps.defaultFolder.isEmpty())
        m_deps.defaultFolder = QDir::homePath() + QStringLiteral("/Downloads");

    const std::optional<PersistedData> saved = StateStore::load(m_deps.statePath);
    if (!saved) {
        const QFileInfo file(m_deps.statePath);
        m_damagedStatePending = file.exists() || file.isSymLink();
    }
    m_folderPath = saved ? saved->folder : m_deps.defaultFolder;
    m_cookiesBrowser = saved ? saved->cookiesBrowser : QStringLiteral("none");
    if (saved)
        m_jobs = saved->jobs;

    // A job that was active when the last run ended is paused now and resumed by begin().
    for (DownloadJob &job : m_jobs) {
        if (job.state == JobState::downloading || job.state == JobState::retrying) {
            job.state = JobState::paused;
            job.lastMessage = QStringLiteral("Сессия прервалась — можно продолжить");
            m_startupResumeID = job.id;
        }
    }
    if (m_startupResumeID)
        m_selectedJobID = m_startupResumeID;
    else if (!m_jobs.isEmpty())
        m_selectedJobID = m_jobs.last().id;
    if (m_startupResumeID)
        m_notice = QStringLiteral("Найдено прерванное скачивание");
    m_announcedSelectedJob = selectedJob();
}

// Releasing the controller stops no child and saves nothing; the runners'
// callbacks see it gone and do nothing.
BurbViewModel::~BurbViewModel() = default;

void BurbViewModel::begin()
{
    if (!m_startupResumeID)
        return;
    const QUuid id = *m_startupResumeID;
    m_startupResumeID.reset();
    resume(id);
}

void BurbViewModel::shutdown()
{
    m_shuttingDown = true;
    if (m_analysisDebounce)
        m_analysisDebounce->cancel();
    if (m_analysisRunner)
        m_analysisRunner->stop();
    if (m_retryItem) {
        m_retryItem->cancel();
        m_retryItem.reset();
    }
    if (m_downloadRunner)
        m_downloadRunner->stop();
    persist();
}

void BurbViewModel::persist()
{
    if (m_damagedStatePending) {
        const QFileInfo file(m_deps.statePath);
        if (file.exists() || file.isSymLink()) {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(
                qint64((m_deps.scheduler->now() + ReferenceDate::unixOffsetSeconds) * 1000.0), Qt::UTC);
            const auto kept = StateStore::keepDamaged(m_deps.statePath, now);
            if (!kept) {
                setNotice(QStringLiteral("Не удаётся сохранить состояние: ") + kept.error().description());
                return;
            }
        }
        m_damagedStatePending = false;
    }
    const auto saved = StateStore::save(PersistedData{m_jobs, m_folderPath, m_cookiesBrowser}, m_deps.statePath);
    if (!saved)
        setNotice(QStringLiteral("Не удаётся сохранить состояние: ") + saved.error().description());
}

std::optional<DownloadJob> BurbViewModel::selectedJob() const
{
    if (!m_selectedJobID)
        return std::nullopt;
    for (const DownloadJob &job : m_jobs) {
        if (job.id == *m_selectedJobID)
            return job;
    }
    return std::nullopt;
}

DownloadJob *BurbViewModel::job(const QUuid &id)
{
    for (DownloadJob &job : m_jobs) {
        if (job.id == id)
            return &job;
    }
    return nullptr;
}

void BurbViewModel::updateJob(const QUuid &id, const std::function<void(DownloadJob &)> &change)
{
    DownloadJob *found = job(id);
    if (!found)
        return;
    const DownloadJob before = *found;
    change(*found);
    if (*found == before)
        return;
    emit jobChanged(id);
    announceDerived();
}

void BurbViewModel::appendJob(const DownloadJob &job)
{
    m_jobs.append(job);
    emit jobsChanged();
    announceDerived();
}

void BurbViewModel::removeJobs(const QUuid &id)
{
    const auto removed = m_jobs.removeIf([&id](const DownloadJob &job) { return job.id == id; });
    if (removed == 0)
        return;
    emit jobsChanged();
    announceDerived();
}

// The derived values are announced whenever one of their inputs changed.
void BurbViewModel::announceDerived()
{
    const auto selected = selectedJob();
    if (selected != m_announcedSelectedJob) {
        m_announcedSelectedJob = selected;
        emit selectedJobChanged();
    }
    if (isBusy() != m_announcedBusy) {
        m_announcedBusy = isBusy();
        emit isBusyChanged();
    }
    if (selectedIsRunning() != m_announcedSelectedIsRunning) {
        m_announcedSelectedIsRunning = selectedIsRunning();
        emit selectedIsRunningChanged();
    }
}

void BurbViewModel::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void BurbViewModel::setSelectedJobID(const std::optional<QUuid> &id)
{
    if (id == m_selectedJobID)
        return;
    m_selectedJobID = id;
    emit selectedJobIDChanged();
    announceDerived();
}

void BurbViewModel::setVideo(const std::optional<VideoInfo> &video)
{
    if (video == m_video)
        return;
    m_video = video;
    emit videoChanged();
}

void BurbViewModel::setAnalysisMessage(const QString &message)
{
    if (message == m_analysisMessage)
        return;
    m_analysisMessage = message;
    emit analysisMessageChanged();
}

void BurbViewModel::setAnalyzing(bool analyzing)
{
    if (analyzing == m_analyzing)
        return;
    m_analyzing = analyzing;
    emit analyzingChanged();
}

void BurbViewModel::setFolderPath(const QString &folder)
{
    if (folder == m_folderPath)
        return;
    m_folderPath = folder;
    emit folderPathChanged();
}

void BurbViewModel::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void BurbViewModel::setRunningID(const std::optional<QUuid> &id)
{
    m_runningID = id;
    announceDerived();
}

void BurbViewModel::croak(qint64 repetitions)
{
    if (m_kwaRepetitions != repetitions) {
        m_kwaRepetitions = repetitions;
        emit kwaRepetitionsChanged();
    }
    ++m_kwaPulse;
    emit kwaPulseChanged();
}

ToolPaths::Context BurbViewModel::toolContext() const
{
    return m_deps.toolContext ? m_deps.toolContext() : ToolPaths::Context::system();
}

void BurbViewModel::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

} // namespace burb
