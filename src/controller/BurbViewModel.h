#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

#include "DownloadJob.h"
#include "ProcessRunner.h"
#include "Scheduler.h"
#include "ToolPaths.h"
#include "VideoInfo.h"

namespace burb {

// What the controller needs from the outside world; tests supply fakes.
struct BurbDependencies {
    Scheduler *scheduler = nullptr;                     // not owned; outlives the controller
    QString statePath;                                  // the state file
    QString defaultFolder;                              // used when no folder is saved
    std::function<ToolPaths::Context()> toolContext;    // asked afresh before every run
    // Shows a folder picker opened at the given folder; no value when cancelled.
    std::function<std::optional<QString>(const QString &startFolder)> chooseFolder;
    std::function<void(const QString &folder)> openFolder;

    // The real clock, state file location, Downloads folder and tool search;
    // the folder picker and opener are left for the window to supply.
    static BurbDependencies system(Scheduler *scheduler);
};

// The application's single controller: owns everything the window shows,
// analyses links, launches, retries and stops downloads, and saves the state.
class BurbViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(std::optional<burb::VideoInfo> video READ video NOTIFY videoChanged)
    Q_PROPERTY(QString analysisMessage READ analysisMessage NOTIFY analysisMessageChanged)
    Q_PROPERTY(bool analyzing READ analyzing NOTIFY analyzingChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QString cookiesBrowser READ cookiesBrowser WRITE setCookiesBrowser NOTIFY cookiesBrowserChanged)
    Q_PROPERTY(QList<burb::DownloadJob> jobs READ jobs NOTIFY jobsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedJobID READ selectedJobID WRITE setSelectedJobID NOTIFY selectedJobIDChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(qint64 kwaPulse READ kwaPulse NOTIFY kwaPulseChanged)
    Q_PROPERTY(qint64 kwaRepetitions READ kwaRepetitions NOTIFY kwaRepetitionsChanged)
    Q_PROPERTY(std::optional<burb::DownloadJob> selectedJob READ selectedJob NOTIFY selectedJobChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool selectedIsRunning READ selectedIsRunning NOTIFY selectedIsRunningChanged)

public:
    explicit BurbViewModel(BurbDependencies dependencies, QObject *parent = nullptr);
    ~BurbViewModel() override;

    const QString &url() const { return m_url; }
    void setUrl(const QString &url);
    const std::optional<VideoInfo> &video() const { return m_video; }
    const QString &analysisMessage() const { return m_analysisMessage; }
    bool analyzing() const { return m_analyzing; }
    const QString &folderPath() const { return m_folderPath; }
    const QString &cookiesBrowser() const { return m_cookiesBrowser; }
    const QList<DownloadJob> &jobs() const { return m_jobs; }
    const std::optional<QUuid> &selectedJobID() const { return m_selectedJobID; }
    void setSelectedJobID(const std::optional<QUuid> &id);
    const QString &notice() const { return m_notice; }
    qint64 kwaPulse() const { return m_kwaPulse; }
    qint64 kwaRepetitions() const { return m_kwaRepetitions; }

    std::optional<DownloadJob> selectedJob() const;
    bool isBusy() const { return m_runningID.has_value(); }
    bool selectedIsRunning() const { return m_selectedJobID && m_runningID == m_selectedJobID; }

    // Start-up and end of the application.
    void begin();
    void shutdown();

    // Link analysis.
    void scheduleAnalysis();

    // Download launch.
    void startNewOrResume();
    void resumeSelected();
    void resume(const QUuid &id);

    // Completion, retry, stop and the user's other operations.
    void stopDownload();
    void removeSelected();
    void chooseFolder();
    void revealFolder();
    void setCookiesBrowser(const QString &browser);

signals:
    void urlChanged();
    void videoChanged();
    void analysisMessageChanged();
    void analyzingChanged();
    void folderPathChanged();
    void cookiesBrowserChanged();
    // The list itself changed (a job added or removed).
    void jobsChanged();
    // One job's fields changed; the list is otherwise the same.
    void jobChanged(const QUuid &id);
    void selectedJobIDChanged();
    void noticeChanged();
    void kwaPulseChanged();
    void kwaRepetitionsChanged();
    void selectedJobChanged();
    void isBusyChanged();
    void selectedIsRunningChanged();

private:
    // State and persistence.
    void persist();
    DownloadJob *job(const QUuid &id);
    void updateJob(const QUuid &id, const std::function<void(DownloadJob &)> &change);
    void appendJob(const DownloadJob &job);
    void removeJobs(const QUuid &id);
    void setVideo(const std::optional<VideoInfo> &video);
    void setAnalysisMessage(const QString &message);
    void setAnalyzing(bool analyzing);
    void setFolderPath(const QString &folder);
    void setNotice(const QString &notice);
    void setRunningID(const std::optional<QUuid> &id);
    void announceDerived();
    void croak(qint64 repetitions);
    ToolPaths::Context toolContext() const;
    // Runs `work` as its own main-thread task; dropped once the controller is gone.
    void post(std::function<void()> work);

    // Analysis.
    struct AnalysisBuffers;
    void analyze(const QString &link, qint64 revision);
    void analysisLine(const QString &line, qint64 revision, const std::shared_ptr<AnalysisBuffers> &buffers);
    void analysisFinished(int code, bool cancelled, qint64 revision, const std::shared_ptr<AnalysisBuffers> &buffers);

    // Launch and output.
    void launch(const QUuid &id);
    QStringList downloadArguments(const DownloadJob &job) const;
    void downloadLine(const QString &line, const QUuid &id);

    // Completion.
    void downloadFinished(const QUuid &id, int code, bool cancelled);
    void retryFired(const QUuid &id);

    BurbDependencies m_deps;

    QString m_url;
    std::optional<VideoInfo> m_video;
    QString m_analysisMessage;
    bool m_analyzing = false;
    QString m_folderPath;
    QString m_cookiesBrowser;
    QList<DownloadJob> m_jobs;
    std::optional<QUuid> m_selectedJobID;
    QString m_notice;
    qint64 m_kwaPulse = 0;
    qint64 m_kwaRepetitions = 1;

    std::shared_ptr<ScheduledTask> m_analysisDebounce;
    std::shared_ptr<ProcessRunner> m_analysisRunner;
    qint64 m_analysisRevision = 0;
    std::shared_ptr<ProcessRunner> m_downloadRunner;
    std::optional<QUuid> m_runningID;
    std::shared_ptr<ScheduledTask> m_retryItem;
    std::optional<QUuid> m_startupResumeID;
    bool m_shuttingDown = false;
    double m_lastProgressSave;
    // A state file that existed but could not be read; kept aside before the first save.
    bool m_damagedStatePending = false;

    // The derived values as last announced.
    std::optional<DownloadJob> m_announcedSelectedJob;
    bool m_announcedBusy = false;
    bool m_announcedSelectedIsRunning = false;
};

} // namespace burb
