#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <limits>
#include <optional>

#include "model/DownloadJob.h"
#include "controller/DownloadSession.h"
#include "controller/JobStore.h"
#include "controller/LinkAnalyser.h"
#include "controller/NewestRelease.h"
#include "controller/PlaylistReader.h"
#include "controller/Notice.h"
#include "controller/YtDlpCheck.h"
#include "controller/YtDlpOwnership.h"
#include "controller/YtDlpUpdater.h"
#include "controller/VersionProbe.h"
#include "tools/YtDlpTree.h"
#include "controller/JobQueue.h"
#include "controller/Scheduler.h"
#include "tools/ToolPaths.h"
#include "model/VideoInfo.h"

namespace burb {

// What the controller needs from the outside world; tests supply fakes.
struct BurbDependencies {
    // The words of a job's status for the state file's "lastMessage"; none: empty.
    StatusWords statusWords;
    Scheduler *scheduler = nullptr; // not owned; outlives the controller
    QString statePath;              // the state file
    // The real app reads and writes it off the window thread; tests at once.
    StateWriter::Mode stateFileThreading = StateWriter::Mode::inPlace;
    QString defaultFolder;                           // used when no folder is saved
    std::function<ToolPaths::Context()> toolContext; // asked afresh before every run
    // Shows a folder picker opened at the given folder; no value when cancelled.
    std::function<std::optional<QString>(const QString &startFolder)> chooseFolder;
    std::function<void(const QString &folder)> openFolder;
    // Where the download's process group is noted, to end its leftovers after
    // a crash; empty: not noted.
    QString childGroupPath;
    // Where yt-dlp's version is remembered between starts; empty: not kept.
    QString versionMemoryPath;
    // Small files (the group record, the version memory) written there, off
    // the window thread; none: in place. Not owned.
    FileChores *fileChores = nullptr;
    // Where a single-file yt-dlp is unpacked to start faster; empty: it runs as it is.
    QString ytDlpTreeFolder;
    // Tells when the network is back during a wait; not owned; none: pauses run out.
    NetworkWatch *networkWatch = nullptr;
    // "host:port" the watch probes instead of the video's host (BURBLET_NETWORK_PROBE).
    QString networkProbe;
    // Why the download the last run left running must wait for the user
    // instead of resuming at start (crashes right after such resumes, or no
    // proof that this is the only copy); none: it resumes.
    // crashedAtResume or maybeNotAlone.
    std::optional<JobStatus::Kind> holdStartupResume;
    // Bytes free on a folder's file system; none: the real ones.
    std::function<qint64(const QString &folder)> freeBytes;
    // A running download whose bytes do not grow this long is restarted.
    double stallSeconds = 60.0;

    // The real clock, state file location, Downloads folder and tool search;
    // the folder picker and opener are left for the window to supply.
    static BurbDependencies system(Scheduler *scheduler);
};

// The window's one controller. It wires the job store, the link analyser and
// the download session together and publishes what the window shows.
class BurbViewModel : public QObject {
    Q_OBJECT

public:
    explicit BurbViewModel(BurbDependencies dependencies, QObject *parent = nullptr);
    ~BurbViewModel() override;

    const QString &url() const { return m_url; }
    void setUrl(const QString &url);
    const std::optional<VideoInfo> &video() const { return m_analyser.video(); }
    const AnalysisState &analysis() const { return m_analyser.state(); }
    bool analyzing() const { return m_analyser.analyzing(); }
    const QString &folderPath() const { return m_store.folderPath(); }
    const QString &cookiesBrowser() const { return m_store.cookiesBrowser(); }
    // A browser saved earlier that yt-dlp cannot read here (Safari outside
    // macOS), now read as none; empty when there was none or once another is picked.
    const QString &unusableCookiesBrowser() const { return m_unusableCookies; }
    const QList<DownloadJob> &jobs() const { return m_store.jobs(); }
    const std::optional<QUuid> &selectedJobID() const { return m_store.selectedJobID(); }
    void setSelectedJobID(const std::optional<QUuid> &id) { m_store.select(id); }
    // The user picks a job to work on: it is selected, and its link comes
    // into the field (and is analysed) unless its video is the one found, so
    // that the window shows one job throughout.
    void pickJob(const QUuid &id);
    // A failed save stays in view until a later save succeeds.
    Notice notice() const
    {
        return m_store.saveError() ? Notice::of(Notice::Kind::saveFailed, *m_store.saveError()) : m_notice;
    }
    qint64 kwaPulse() const { return m_kwaPulse; }
    qint64 kwaRepetitions() const { return m_kwaRepetitions; }

    // What is wrong with the yt-dlp found, for the word beside the link and
    // the offer to install or update it: missing (once looked for), outdated
    // or stale; none when all is well or not known yet.
    const YtDlpCheck &ytDlp() const { return m_ytDlp; }

    std::optional<DownloadJob> selectedJob() const { return m_store.selectedJob(); }
    bool isBusy() const { return m_session.isBusy(); }
    bool selectedIsRunning() const { return selectedJobID() && m_session.runningID() == selectedJobID(); }
    // The job the session downloads or waits with, selected or not.
    const std::optional<QUuid> &runningJobID() const { return m_session.runningID(); }
    std::optional<DownloadJob> runningJob() const
    {
        const DownloadJob *job = runningJobID() ? m_store.find(*runningJobID()) : nullptr;
        return job ? std::optional(*job) : std::nullopt;
    }

    // The download's phase, for those who need more than isBusy.
    const DownloadSession &session() const { return m_session; }

    // Start-up and end of the application. A list read in the background is
    // let in by begin(); the resume of what the last run left running waits
    // for it.
    void begin();
    void shutdown();

    // Link analysis.
    void scheduleAnalysis();

    // Download launch.
    void startNewOrResume();
    void resumeSelected();
    void resume(const QUuid &id);

    // The found video may not fit the folder: what it needs (its streams and
    // the merged file, as the analysis estimates) and what is free there.
    struct RoomShort {
        qint64 needed = 0;
        qint64 free = 0;
    };
    std::optional<RoomShort> roomShort() const;

    // What the buttons may do now; each announces its own change.
    // Nothing starts before the saved list is in: a download asked for
    // earlier could miss the saved job for the same video.
    bool canDownload() const { return video().has_value() && !m_wholeList && !isBusy() && m_store.isLoaded(); }
    bool listLoaded() const { return m_store.isLoaded(); }
    // The list is still read after this long: the window says so.
    static constexpr double loadingWordAfter = 0.5;
    bool canContinue() const;
    // Stop acts on the selected job: it is enabled only while that one runs.
    bool canStop() const { return isBusy() && selectedIsRunning(); }
    // The selected job rests with partial files known to be damaged.
    bool canStartOver() const;

    // Installing or updating yt-dlp, offered while ytDlp() has a problem.
    struct Install {
        bool running = false;
        qint64 received = 0;
        qint64 total = -1; // -1 while unknown
        // How the last install ended; kept until the link changes.
        std::optional<InstallOutcome> outcome;
    };
    const Install &install() const { return m_install; }
    // Makes the updater an install runs; the window gives the real one,
    // tests one pointed at a local release.
    using UpdaterFactory = std::function<YtDlpUpdater *(QObject *parent)>;
    void setUpdaterFactory(UpdaterFactory factory) { m_updaterFactory = std::move(factory); }
    void installYtDlp();
    void cancelInstall();
    // Whether Burblet may update any yt-dlp in ~/.local/bin by itself («Обновлять yt-dlp самому»).
    bool mayUpdateYtDlp() const { return m_ownership.userAllows(); }
    void setMayUpdateYtDlp(bool allows);
    // A site change is looked into at most this often, in seconds.
    static constexpr double healLookupInterval = 3600.0;
    // Outside a failure, a stale yt-dlp's newer release is asked at most this often.
    static constexpr double staleLookupInterval = 24 * 3600.0;
    // The channel updates of yt-dlp follow; remembered between starts.
    YtDlpChannel ytDlpChannel() const { return m_ownership.channel(); }
    // Takes the nightly builds from now on (offered by ytDlp().nightlyOffered)
    // and installs the newest of them; the job that waited goes on by itself.
    void useNightlyYtDlp();

    // Removes the selected job's files and downloads it from nothing.
    void startSelectedOver();

    // The queue: jobs waiting their turn, first to run first.
    const QList<QUuid> &queue() const { return m_store.queue(); }
    // The found video can be lined up behind the download that runs.
    bool canQueue() const;
    // Lines the found video up: its unfinished job in this folder, or a new one.
    void queueVideo();
    // Lines up `count` videos of a list at once; those already finished into
    // this folder, or already queued or running, are skipped. Returns how
    // many were added.
    int queueVideos(const QList<std::pair<QString, VideoInfo>> &linksAndVideos);
    void unqueue(const QUuid &id);
    void moveQueued(const QUuid &id, int by);

    // A list: a list page's link, or the whole list chosen for a video shown
    // inside one, is read with yt-dlp's flat listing.
    const std::optional<PlaylistInfo> &playlist() const { return m_playlist.playlist(); }
    const PlaylistState &playlistState() const { return m_playlist.state(); }
    // The link shows a video inside a list: the user picks the one or the list.
    bool offersListChoice() const;
    // The list is what the link stands for now: a list page, or the whole list chosen.
    bool showsList() const;
    bool wholeListChosen() const { return m_wholeList; }
    // For a video inside a list: true reads the list, false goes back to the video.
    void chooseWholeList(bool whole);
    // The list's videos can be lined up with one click.
    bool canQueueList() const;
    // Lines up every video of the list (as queueVideos); returns how many were added.
    int queueList();

    // Stop, and the user's other operations. A stop ends the download that
    // runs (and the queue waits); the window offers it only while that one
    // is the selected job.
    void stopDownload();
    void removeSelected();
    void chooseFolder();
    void revealFolder();
    void setCookiesBrowser(const QString &browser);

signals:
    void urlChanged();
    void videoChanged();
    void analysisChanged();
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
    void selectedJobChanged();
    void isBusyChanged();
    void selectedIsRunningChanged();
    void ytDlpChanged();
    void installChanged();
    void canDownloadChanged();
    void canQueueChanged();
    void playlistChanged();
    void playlistStateChanged();
    void wholeListChosenChanged();
    void canQueueListChanged();
    void queueChanged();
    void canContinueChanged();
    void canStopChanged();
    void canStartOverChanged();
    // For the desktop: a download finished, or paused because a tool is missing.
    void jobCompleted(const QUuid &id);
    void jobPausedForMissingTool(const QUuid &id);
    // begin() resumed the download the last run left running.
    void startupResumeBegun();
    void listLoadedChanged();

private:
    void setNotice(const Notice &notice);
    void followVideo();
    QUuid jobFor(const QString &link, const VideoInfo &info, bool save = true);
    bool finishedHere(const QString &videoID) const;
    std::optional<QUuid> jobForVideo(const VideoInfo &video) const;
    void recoverInterrupted();
    void dropUnusableCookies();
    void announceNotice();
    void announceDerived();
    void kwa(qint64 repetitions);
    void checkTools();
    void updateYtDlpNotice();
    YtDlpCheck currentYtDlp() const;

    BurbDependencies m_deps;
    JobStore m_store;
    VersionProbe m_versions;
    YtDlpTree m_tree;
    LinkAnalyser m_analyser;
    PlaylistReader m_playlist;
    bool m_wholeList = false;
    DownloadSession m_session;
    JobQueue m_queue;

    QString m_url;
    Notice m_notice;
    QString m_unusableCookies;
    Install m_install;
    UpdaterFactory m_updaterFactory;
    QPointer<YtDlpUpdater> m_updater;
    QPointer<YtDlpUpdater> m_lookup;
    YtDlpOwnership m_ownership;
    double m_lastHealLookup = -std::numeric_limits<double>::infinity();
    bool m_healing = false;      // the running install mends a site change
    std::optional<std::optional<YtDlpVersion>> m_brokenBySite; // set while downloads fail so; the newer release found
    NewestRelease m_newestRelease;
    // The look-up during a site change found no release newer than the yt-dlp in use.
    bool m_newestInUse = false;
    bool m_offerNightly = false;
    std::shared_ptr<ScheduledTask> m_nextStaleLookup;
    void siteChangeSeen();
    void lookUpNewest();
    void lookUpIfStale(const YtDlpCheck &check);
    void newestFound(YtDlpChannel channel, const std::optional<YtDlpVersion> &newest);
    YtDlpUpdater *makeUpdater();
    YtDlpCheck m_ytDlp{YtDlpCheck::Problem::none, {}, std::nullopt, std::nullopt};
    qint64 m_kwaPulse = 0;
    qint64 m_kwaRepetitions = 1;
    std::optional<QUuid> m_startupResumeID;
    bool m_begun = false;
    bool m_ytDlpAbsentAtStart = false;

    // The published values as last announced.
    Notice m_announcedNotice;
    std::optional<DownloadJob> m_announcedSelectedJob;
    bool m_announcedBusy = false;
    bool m_announcedSelectedIsRunning = false;
    struct Enablements {
        bool download = false, resume = false, stop = false, startOver = false, queue = false, queueList = false;
        bool operator==(const Enablements &) const = default;
    } m_announcedEnablements;
    Enablements enablements() const;
    // Holds the derived announcements back until an operation is whole.
    class HeldAnnouncements {
    public:
        explicit HeldAnnouncements(BurbViewModel &model);
        ~HeldAnnouncements();
        HeldAnnouncements(const HeldAnnouncements &) = delete;
        HeldAnnouncements &operator=(const HeldAnnouncements &) = delete;

    private:
        BurbViewModel &m_model;
    };
    int m_held = 0;
};

} // namespace burb
