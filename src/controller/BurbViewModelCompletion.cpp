// Completion, retry, stop, and the user's list, folder and cookies operations.
#include "BurbViewModel.h"

#include <algorithm>

#include "YouTubeURL.h"

namespace burb {

namespace {

// 5, 10, 20, 40, 80, then 90 s for ever.
int retryPause(qint64 attempts)
{
    // The clamp keeps the shift between 0 and 5, so a zero count or a huge one is harmless. One
    // attempt gives k = 0 and 5 s; six give k = 5 and 5 * 32 = 160, cut to 90.
    const qint64 k = std::clamp<qint64>(attempts - 1, 0, 5);
    return int(std::min<qint64>(90, 5 * (qint64(1) << k)));
}

} // namespace

// Reached through post from the exit callback set up in launch. The cancelled flag is looked at
// before the code, so a child that was stopped rests even if it exits with an error. Once past the
// first two checks, only the retry path leaves m_runningID set.
void BurbViewModel::downloadFinished(const QUuid &id, int code, bool cancelled)
{
    // During shutdown the exit changes nothing, so the job keeps the state it had while running.
    if (m_shuttingDown)
        return;
    if (m_runningID != id)
        return;
    // Dropped before any branch, because stopDownload tells a live child from a pause between
    // attempts by this pointer.
    m_downloadRunner.reset();

    if (cancelled) {
        setRunningID(std::nullopt);
        if (job(id)) {
            updateJob(id, [](DownloadJob &j) {
                j.state = JobState::paused;
                j.lastMessage = QStringLiteral("Остановлено. Частичные файлы сохранены.");
            });
            persist();
        }
        setNotice(QStringLiteral("Загрузка остановлена — можно продолжить"));
        return;
    }

    if (code != 0) {
        const DownloadJob *failed = job(id);
        if (!failed) {
            setRunningID(std::nullopt);
            return;
        }
        // launch has already counted the failed attempt, so a new job's first failure has attempts
        // at 1 and waits 5 s.
        const int pause = retryPause(failed->attempts);
        updateJob(id, [code, pause](DownloadJob &j) {
            j.state = JobState::retrying;
            j.lastMessage = QStringLiteral("Сбой (код %1). Новая попытка через %2 с. Попыток без ограничений.")
                                .arg(code)
                                .arg(pause);
        });
        persist();
        setNotice(QStringLiteral("Жду восстановления соединения…"));
        // runningID stays set: the controller is busy through the pause.
        m_retryItem = m_deps.scheduler->schedule(pause, this, [this, id] { post([this, id] { retryFired(id); }); });
        return;
    }

    setRunningID(std::nullopt);
    if (job(id)) {
        updateJob(id, [](DownloadJob &j) {
            // Set outright, since the last percentage read from the output need not have been 100.
            j.progress = 1.0;
            j.state = JobState::finished;
            j.lastMessage = QStringLiteral("Готово! Видео сохранено в папке.");
        });
        persist();
    }
    setNotice(QStringLiteral("Загрузка завершена ✓"));
    croak(3);
}

void BurbViewModel::retryFired(const QUuid &id)
{
    // A stop or another download since the pause began wins over the retry.
    if (m_runningID != id)
        return;
    m_retryItem.reset();
    // Goes to launch and not resume, which refuses to start while m_runningID is set, as it is
    // here.
    launch(id);
}

void BurbViewModel::stopDownload()
{
    if (m_retryItem) {
        m_retryItem->cancel();
        m_retryItem.reset();
    }
    if (!m_runningID)
        return;
    if (m_downloadRunner) {
        // The rest happens when the child has exited (downloadFinished, cancelled).
        m_downloadRunner->stop();
        setNotice(QStringLiteral("Останавливаю без удаления частичных файлов…"));
        return;
    }
    // Reached in the pause between attempts: no child is left to report an exit, so the job is put
    // to rest here. The id is copied because the next line clears m_runningID.
    const QUuid id = *m_runningID;
    setRunningID(std::nullopt);
    if (job(id)) {
        updateJob(id, [](DownloadJob &j) {
            j.state = JobState::paused;
            j.lastMessage = QStringLiteral("Остановлено. Можно продолжить.");
        });
        persist();
    }
    setNotice(QStringLiteral("Загрузка приостановлена"));
}

void BurbViewModel::removeSelected()
{
    if (!m_selectedJobID)
        return;
    // This also covers a job waiting for its retry, since m_runningID stays set through the pause.
    if (m_runningID == m_selectedJobID)
        return;
    removeJobs(*m_selectedJobID);
    setSelectedJobID(m_jobs.isEmpty() ? std::nullopt : std::optional(m_jobs.last().id));
    persist();
}

void BurbViewModel::chooseFolder()
{
    if (!m_deps.chooseFolder)
        return;
    const auto picked = m_deps.chooseFolder(m_folderPath);
    if (!picked || picked->isEmpty())
        return;
    // Applies to jobs created from now on; existing ones keep downloading into their own
    // folderPath.
    setFolderPath(*picked);
    persist();
}

void BurbViewModel::revealFolder()
{
    const auto selected = selectedJob();
    const QString folder = selected ? selected->folderPath : m_folderPath;
    if (m_deps.openFolder)
        m_deps.openFolder(folder);
}

void BurbViewModel::setCookiesBrowser(const QString &browser)
{
    if (browser != m_cookiesBrowser) {
        m_cookiesBrowser = browser;
        emit cookiesBrowserChanged();
    }
    persist();
    // The browser is part of the analysis command line, so the link is queried again, even when
    // the same browser was picked. Existing jobs keep the browser stored in them.
    if (YouTubeURL::valid(m_url))
        scheduleAnalysis();
}

} // namespace burb
