#include "BurbViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <utility>

#include "controller/YtDlpCommand.h"
#include "tools/ChildGroupRecord.h"
#include "tools/CookieBrowsers.h"
#include "tools/NameLimit.h"
#include "model/StateStore.h"
#include "model/YouTubeURL.h"

namespace burb {

namespace {

// An empty path would leave downloads without a target, so it is replaced by Downloads in the home
// folder.
QString folderOrDownloads(const QString &folder)
{
    return folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : folder;
}

} // namespace

BurbDependencies BurbDependencies::system(Scheduler *scheduler)
{
    BurbDependencies deps;
    deps.scheduler = scheduler;
    deps.statePath = StateStore::storagePath();
    deps.stateFileThreading = StateWriter::Mode::background;
    const QStringList downloads = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    deps.defaultFolder = folderOrDownloads(downloads.isEmpty() ? QString() : downloads.first());
    deps.toolContext = [] { return ToolPaths::Context::system(); };
    deps.childGroupPath = ChildGroupRecord::pathIn(QFileInfo(deps.statePath).absolutePath());
    deps.versionMemoryPath = QFileInfo(deps.statePath).absolutePath() + QStringLiteral("/ytdlp-version.json");
    deps.networkProbe = qEnvironmentVariable("BURBLET_NETWORK_PROBE");
    deps.fileChores = &FileChores::shared();
    deps.ytDlpTreeFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/burblet/yt-dlp");
    return deps;
}

BurbViewModel::BurbViewModel(BurbDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_store(m_deps.statePath, folderOrDownloads(m_deps.defaultFolder), m_deps.scheduler, m_deps.stateFileThreading,
          m_deps.statusWords),
      m_versions(m_deps.versionMemoryPath, m_deps.fileChores), m_tree(m_deps.ytDlpTreeFolder),
      m_analyser(
          {m_deps.scheduler, m_deps.toolContext, [this] { return m_store.cookiesBrowser(); }, &m_versions, &m_tree}),
      m_playlist(
          {m_deps.scheduler, m_deps.toolContext, [this] { return m_store.cookiesBrowser(); }, &m_versions, &m_tree}),
      m_session(m_store,
          {m_deps.scheduler, m_deps.toolContext, m_deps.childGroupPath, &m_versions, m_deps.networkWatch,
              m_deps.networkProbe, m_deps.freeBytes, folderOrDownloads(m_deps.defaultFolder), m_deps.stallSeconds,
              m_deps.fileChores, &m_tree}),
      m_queue(m_store, m_session),
      m_ownership(QFileInfo(m_deps.statePath).absolutePath() + QStringLiteral("/ytdlp-owner.json")),
      m_newestRelease(QFileInfo(m_deps.statePath).absolutePath() + QStringLiteral("/ytdlp-newest.json"))
{
    Q_ASSERT(m_deps.scheduler);
    // A download's helpers (ffmpeg merging, say) that outlived a killed app
    // must be gone before the job resumes and writes the same files.
    ChildGroupRecord(m_deps.childGroupPath).endLeftovers();
    if (m_store.isLoaded()) {
        recoverInterrupted();
        dropUnusableCookies();
    } else {
        // The window paints before a long list fills it; begin() lets it in.
        m_store.holdLoad();
        connect(&m_store, &JobStore::loaded, this, [this] {
            recoverInterrupted();
            dropUnusableCookies();
            if (m_notice.kind == Notice::Kind::loadingList)
                m_notice = Notice::of(Notice::Kind::ready);
            announceNotice();
            emit listLoadedChanged();
            announceDerived();
            if (m_begun)
                begin();
        });
        // A long history, or a slow disk: the wait is told, not left mute.
        m_deps.scheduler->schedule(loadingWordAfter, this, [this] {
            if (!m_store.isLoaded() && m_notice.kind == Notice::Kind::ready)
                setNotice(Notice::of(Notice::Kind::loadingList));
        });
    }

    connect(&m_analyser, &LinkAnalyser::videoChanged, this, [this] {
        const HeldAnnouncements held(*this);
        followVideo();
        emit videoChanged();
    });
    connect(&m_analyser, &LinkAnalyser::ytDlpMissingChanged, this, &BurbViewModel::updateYtDlpNotice);
    connect(&m_analyser, &LinkAnalyser::stateChanged, this, &BurbViewModel::analysisChanged);
    connect(&m_analyser, &LinkAnalyser::analyzingChanged, this, &BurbViewModel::analyzingChanged);
    connect(&m_playlist, &PlaylistReader::playlistChanged, this, [this] {
        emit playlistChanged();
        announceDerived();
    });
    connect(&m_playlist, &PlaylistReader::stateChanged, this, &BurbViewModel::playlistStateChanged);

    connect(&m_store, &JobStore::jobsChanged, this, [this] {
        emit jobsChanged();
        announceDerived();
    });
    connect(&m_store, &JobStore::jobChanged, this, [this](const QUuid &id) {
        emit jobChanged(id);
        announceDerived();
    });
    connect(&m_store, &JobStore::selectionChanged, this, [this] {
        emit selectedJobIDChanged();
        announceDerived();
    });
    connect(&m_store, &JobStore::queueChanged, this, [this] {
        emit queueChanged();
        announceDerived();
    });
    connect(&m_store, &JobStore::folderPathChanged, this, &BurbViewModel::folderPathChanged);
    connect(&m_store, &JobStore::cookiesBrowserChanged, this, &BurbViewModel::cookiesBrowserChanged);
    connect(&m_store, &JobStore::saveErrorChanged, this, &BurbViewModel::announceNotice);

    connect(&m_versions, &VersionProbe::probed, this, &BurbViewModel::updateYtDlpNotice);
    // A yt-dlp known to be usable is unpacked once, so that later starts are quick.
    connect(&m_versions, &VersionProbe::probed, this, [this](const QString &path) {
        if (m_versions.version(path))
            m_tree.prepare(path, YtDlpCommand::environment(ToolPaths::environment(ToolPaths::Context::from(m_deps.toolContext))));
    });

    connect(&m_session, &DownloadSession::phaseChanged, this, &BurbViewModel::announceDerived);
    connect(&m_session, &DownloadSession::noticeRequested, this, &BurbViewModel::setNotice);
    connect(&m_session, &DownloadSession::kwaRequested, this, &BurbViewModel::kwa);
    connect(&m_session, &DownloadSession::completed, this, &BurbViewModel::jobCompleted);
    connect(&m_session, &DownloadSession::toolMissing, this, &BurbViewModel::jobPausedForMissingTool);
    connect(&m_session, &DownloadSession::siteChangeSeen, this, &BurbViewModel::siteChangeSeen);
    connect(&m_session, &DownloadSession::completed, this, [this] {
        m_newestInUse = false;
        m_offerNightly = false;
        if (m_brokenBySite) {
            m_brokenBySite.reset(); // the yt-dlp in use copes again
            updateYtDlpNotice();
        }
    });

    m_announcedNotice = notice();
    m_announcedSelectedJob = selectedJob();
    m_announcedEnablements = enablements();
}

// Releasing the controller stops no child and saves nothing; the runners'
// results see their owner gone and are dropped.
BurbViewModel::~BurbViewModel() = default;

// A job that was active when the last run ended is paused now and resumed by begin().
void BurbViewModel::recoverInterrupted()
{
    m_startupResumeID = m_store.recoverInterrupted();
    if (m_startupResumeID && m_deps.holdStartupResume) {
        m_store.pause(*m_startupResumeID, JobStatus(*m_deps.holdStartupResume));
        m_startupResumeID.reset();
    }
    if (m_startupResumeID)
        m_notice = Notice::of(Notice::Kind::interruptedFound);
}

void BurbViewModel::dropUnusableCookies()
{
    const QString saved = m_store.cookiesBrowser();
    if (CookieBrowsers::usable(saved))
        return;
    m_unusableCookies = CookieBrowsers::label(saved);
    m_store.setCookiesBrowser(QStringLiteral("none"));
}

void BurbViewModel::begin()
{
    if (!m_begun) {
        m_begun = true;
        checkTools();
        m_store.releaseLoad(); // when already read, the resume begins in there
    }
    if (!m_startupResumeID) {
        // Nothing was left running: a queue the user did not stop goes on
        // (the last run may have ended between two of its jobs).
        if (m_store.isLoaded() && !m_deps.holdStartupResume)
            m_queue.goOn();
        return; // or the list is still being read and begins then
    }
    const QUuid id = *m_startupResumeID;
    m_startupResumeID.reset();
    resume(id);
    if (m_session.runningID() == id)
        emit startupResumeBegun();
}

void BurbViewModel::shutdown()
{
    m_analyser.shutdown();
    m_playlist.shutdown();
    m_session.shutdown();
    m_store.finishLoading(); // what the user added meanwhile joins the list
    m_store.persistChanges();
    m_store.flush();
}

void BurbViewModel::scheduleAnalysis()
{
    const HeldAnnouncements held(*this);
    m_analyser.schedule(m_url);
    // Each new link starts with its video; the list of a video is read only when asked for.
    if (m_wholeList) {
        m_wholeList = false;
        emit wholeListChosenChanged();
    }
    const YouTubeURL::Link link = YouTubeURL::classify(m_url);
    if (link.kind == YouTubeURL::Link::Kind::playlist)
        m_playlist.schedule(link.listLink());
    else
        m_playlist.clear();
}

bool BurbViewModel::offersListChoice() const
{
    return YouTubeURL::classify(m_url).kind == YouTubeURL::Link::Kind::videoInList;
}

bool BurbViewModel::showsList() const
{
    return m_wholeList || YouTubeURL::classify(m_url).kind == YouTubeURL::Link::Kind::playlist;
}

void BurbViewModel::chooseWholeList(bool whole)
{
    const YouTubeURL::Link link = YouTubeURL::classify(m_url);
    if (link.kind != YouTubeURL::Link::Kind::videoInList || whole == m_wholeList)
        return;
    const HeldAnnouncements held(*this);
    m_wholeList = whole;
    if (whole)
        m_playlist.read(link.listLink());
    else
        m_playlist.clear();
    emit wholeListChosenChanged();
}

bool BurbViewModel::canQueueList() const
{
    return showsList() && playlist() && !playlist()->entries.isEmpty() && m_store.isLoaded();
}

int BurbViewModel::queueList()
{
    if (!canQueueList())
        return 0;
    QList<std::pair<QString, VideoInfo>> videos;
    videos.reserve(playlist()->entries.size());
    for (const PlaylistEntry &entry : playlist()->entries)
        videos.append({entry.url, entry.video()});
    return queueVideos(videos);
}

void BurbViewModel::startNewOrResume()
{
    const std::optional<VideoInfo> &info = video();
    if (!info || !YouTubeURL::valid(m_url) || !m_store.isLoaded())
        return;
    // A new job is selected and started in one step: the buttons must not
    // flicker through "continue" on the way.
    const HeldAnnouncements held(*this);

    if (const std::optional<QUuid> id = jobForVideo(*info)) {
        m_store.select(*id);
        resume(*id);
        return;
    }
    const DownloadJob job = DownloadJob::create(m_url.trimmed(), *info, folderPath(), cookiesBrowser(),
        m_deps.scheduler->now(), NameLimit::roomOf(folderPath()));
    m_store.append(job);
    m_store.select(job.id);
    m_store.persist();
    resume(job.id);
}

// The newest unfinished job for the video in the current folder: the one
// «Скачать видео» continues.
std::optional<QUuid> BurbViewModel::jobForVideo(const VideoInfo &video) const
{
    const QList<DownloadJob> &all = m_store.jobs();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->videoID == video.id && it->folderPath == folderPath() && it->state != JobState::finished)
            return it->id;
    }
    return std::nullopt;
}

// A video found: the card shows the job it would download, or none, never
// another video's job. A job of this video the user picked stays.
void BurbViewModel::followVideo()
{
    const std::optional<VideoInfo> &found = video();
    if (!found)
        return;
    const DownloadJob *selected = selectedJobID() ? m_store.find(*selectedJobID()) : nullptr;
    if (selected && selected->videoID == found->id)
        return;
    m_store.select(jobForVideo(*found));
}

void BurbViewModel::pickJob(const QUuid &id)
{
    const DownloadJob *job = m_store.find(id);
    if (!job)
        return;
    const QString link = job->url;
    const bool videoShown = video() && video()->id == job->videoID;
    const HeldAnnouncements held(*this);
    m_store.select(id);
    if (videoShown || m_url.trimmed() == link)
        return;
    setUrl(link);
    scheduleAnalysis();
}

void BurbViewModel::resumeSelected()
{
    if (const auto id = selectedJobID())
        resume(*id);
}

void BurbViewModel::resume(const QUuid &id)
{
    if (!m_store.isLoaded())
        return; // no saved job is known before the list is in
    if (m_session.isBusy()) {
        m_session.resume(id); // which says why not
        return;
    }
    // Started by the user, it leaves the line, and the queue goes on after it.
    const JobStore::Batch batch(m_store);
    m_store.dequeue(id);
    m_queue.release();
    m_session.resume(id);
}

bool BurbViewModel::canQueue() const
{
    const std::optional<VideoInfo> &info = video();
    if (!info || m_wholeList || !isBusy() || !m_store.isLoaded() || !YouTubeURL::valid(m_url))
        return false;
    const std::optional<QUuid> job = jobForVideo(*info);
    return !job || (m_session.runningID() != job && !m_store.isQueued(*job));
}

void BurbViewModel::queueVideo()
{
    if (!canQueue())
        return;
    const HeldAnnouncements held(*this);
    const QUuid id = jobFor(m_url.trimmed(), *video());
    m_store.select(id);
    m_queue.add(id);
}

int BurbViewModel::queueVideos(const QList<std::pair<QString, VideoInfo>> &linksAndVideos)
{
    if (!m_store.isLoaded())
        return 0;
    const HeldAnnouncements held(*this);
    const JobStore::Batch batch(m_store);
    int added = 0;
    for (const auto &[link, info] : linksAndVideos) {
        if (!YouTubeURL::valid(link) || finishedHere(info.id))
            continue;
        const std::optional<QUuid> existing = jobForVideo(info);
        if (existing && (m_session.runningID() == existing || m_store.isQueued(*existing)))
            continue;
        m_queue.add(jobFor(link, info, false), false);
        ++added;
    }
    // One save for the whole list: a long history is not copied once per video.
    if (added > 0)
        m_store.persist();
    // Nothing runs: the list starts at once, as «Скачать видео» would.
    if (added > 0 && !isBusy()) {
        m_queue.release();
        m_queue.goOn();
    }
    return added;
}

// The video's unfinished job in this folder, or a new one (saved when `save`).
QUuid BurbViewModel::jobFor(const QString &link, const VideoInfo &info, bool save)
{
    if (const std::optional<QUuid> id = jobForVideo(info))
        return *id;
    const DownloadJob job = DownloadJob::create(
        link, info, folderPath(), cookiesBrowser(), m_deps.scheduler->now(), NameLimit::of(folderPath()));
    m_store.append(job);
    if (save)
        m_store.persist();
    return job.id;
}

bool BurbViewModel::finishedHere(const QString &videoID) const
{
    for (const DownloadJob &job : m_store.jobs()) {
        if (job.videoID == videoID && job.folderPath == folderPath() && job.state == JobState::finished)
            return true;
    }
    return false;
}

void BurbViewModel::unqueue(const QUuid &id)
{
    m_queue.remove(id);
}

void BurbViewModel::moveQueued(const QUuid &id, int by)
{
    m_queue.move(id, by);
}

void BurbViewModel::stopDownload()
{
    if (m_session.isBusy())
        m_queue.hold();
    m_session.stop();
}

std::optional<BurbViewModel::RoomShort> BurbViewModel::roomShort() const
{
    const std::optional<VideoInfo> &info = video();
    if (!info || !info->estimatedBytes || *info->estimatedBytes <= 0)
        return std::nullopt;
    // ffmpeg writes the streams once more as one file before they go.
    const qint64 needed = *info->estimatedBytes * 2;
    const QString folder = folderPath();
    const qint64 free = m_deps.freeBytes ? m_deps.freeBytes(folder) : QStorageInfo(folder).bytesAvailable();
    if (free < 0 || free >= needed)
        return std::nullopt;
    return RoomShort{needed, free};
}

bool BurbViewModel::canContinue() const
{
    if (!m_store.isLoaded())
        return false;
    const DownloadJob *job = selectedJobID() ? m_store.find(*selectedJobID()) : nullptr;
    return job && job->state != JobState::finished && !isBusy();
}

bool BurbViewModel::canStartOver() const
{
    const DownloadJob *job = selectedJobID() ? m_store.find(*selectedJobID()) : nullptr;
    return job && job->state == JobState::paused && job->damagedPartials && !isBusy();
}

BurbViewModel::Enablements BurbViewModel::enablements() const
{
    return {canDownload(), canContinue(), canStop(), canStartOver(), canQueue(), canQueueList()};
}

void BurbViewModel::startSelectedOver()
{
    // Asked again here, so a click that comes after the state has changed does nothing.
    if (canStartOver())
        m_session.startOver(*selectedJobID());
}

void BurbViewModel::removeSelected()
{
    const std::optional<QUuid> id = selectedJobID();
    if (!id || m_session.runningID() == id)
        return;
    const HeldAnnouncements held(*this);
    m_store.remove(*id);
    // The newest job is shown next, unless the video found has a job of its own (or none).
    const QList<DownloadJob> &rest = m_store.jobs();
    if (video())
        m_store.select(jobForVideo(*video()));
    else
        m_store.select(rest.isEmpty() ? std::nullopt : std::optional(rest.last().id));
    m_store.persist();
}

void BurbViewModel::chooseFolder()
{
    if (!m_deps.chooseFolder)
        return;
    const auto picked = m_deps.chooseFolder(folderPath());
    // No value or an empty path leaves the folder as it was.
    if (!picked || picked->isEmpty())
        return;
    m_store.setFolderPath(*picked);
    m_store.persist();
}

void BurbViewModel::revealFolder()
{
    const auto selected = selectedJob();
    // The selected job's own folder comes first, since the folder setting may have changed after
    // the job was created.
    const QString folder = selected ? selected->folderPath : folderPath();
    if (m_deps.openFolder)
        m_deps.openFolder(folder);
}

void BurbViewModel::setCookiesBrowser(const QString &browser)
{
    if (!CookieBrowsers::usable(browser))
        return;
    m_unusableCookies.clear();
    m_store.setCookiesBrowser(browser);
    m_session.cookiesChosen(browser);
    m_store.persist();
    if (YouTubeURL::valid(m_url))
        scheduleAnalysis();
}

void BurbViewModel::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    // The word on the last install lasts until the link changes.
    if (!m_install.running && m_install.outcome) {
        m_install.outcome.reset();
        emit installChanged();
    }
}

YtDlpUpdater *BurbViewModel::makeUpdater()
{
    YtDlpUpdater *updater = m_updaterFactory ? m_updaterFactory(this) : nullptr;
    if (updater)
        updater->setChannel(m_ownership.channel()); // later updates follow the user's choice
    return updater;
}

void BurbViewModel::installYtDlp()
{
    if (m_install.running || !m_updaterFactory)
        return;
    m_updater = makeUpdater();
    if (!m_updater)
        return;
    m_install = Install{true, 0, -1, std::nullopt};
    connect(m_updater, &YtDlpUpdater::progress, this, [this](qint64 received, qint64 total) {
        m_install.received = received;
        m_install.total = total;
        emit installChanged();
    });
    const QString target = m_updater->targetPath();
    connect(m_updater, &YtDlpUpdater::finished, this, [this, target](const InstallOutcome &outcome) {
        m_updater->deleteLater();
        m_updater = nullptr;
        m_install.running = false;
        m_install.outcome = outcome;
        emit installChanged();
        const bool healing = std::exchange(m_healing, false);
        if (outcome.ok()) {
            m_ownership.installed(target);
            m_brokenBySite.reset();
            m_newestInUse = false;
            m_offerNightly = false;
            if (healing)
                m_session.retryNow(); // the job that waited for it goes on, no click needed
        }
        // The version check sees the new file by its time and size.
        checkTools();
        if (outcome.ok() && YouTubeURL::valid(m_url))
            scheduleAnalysis();
    });
    emit installChanged();
    m_updater->start(currentYtDlp().version);
}

void BurbViewModel::setMayUpdateYtDlp(bool allows)
{
    m_ownership.setUserAllows(allows);
}

void BurbViewModel::useNightlyYtDlp()
{
    if (m_install.running || !m_updaterFactory)
        return;
    m_ownership.setChannel(YtDlpChannel::nightly);
    m_newestInUse = false;
    m_offerNightly = false;
    // A job failing by the site change goes on once the build is in.
    m_healing = m_brokenBySite.has_value();
    installYtDlp();
    updateYtDlpNotice();
}

// Downloads fail as if YouTube changed: a newer yt-dlp is looked for (at
// most once an hour) and, where Burblet may replace the one in use, put in
// place by itself; otherwise the card offers the update. When the newest
// stable release is already in use and still fails so, the card offers the
// nightly builds.
void BurbViewModel::siteChangeSeen()
{
    if (!m_brokenBySite) {
        m_brokenBySite = std::optional<YtDlpVersion>();
        updateYtDlpNotice();
    }
    if (m_newestInUse && !m_offerNightly && m_ownership.channel() == YtDlpChannel::stable) {
        m_offerNightly = true;
        updateYtDlpNotice();
    }
    const double now = m_deps.scheduler->now();
    if (m_install.running || m_lookup || !m_updaterFactory || now - m_lastHealLookup < healLookupInterval)
        return;
    m_lastHealLookup = now;
    lookUpNewest();
}

void BurbViewModel::lookUpNewest()
{
    m_lookup = makeUpdater();
    if (!m_lookup)
        return;
    const YtDlpChannel channel = m_lookup->channel();
    connect(m_lookup, &YtDlpUpdater::newestFound, this,
        [this, channel](const std::optional<YtDlpVersion> &newest) { newestFound(channel, newest); });
    m_lookup->lookUpNewest();
}

// Outside a failure only a yt-dlp past its 90 days makes Burblet ask, at
// most once a day (also across starts): a fresh one sends nothing anywhere.
void BurbViewModel::lookUpIfStale(const YtDlpCheck &check)
{
    if (!m_begun || check.problem != YtDlpCheck::Problem::stale || m_brokenBySite || m_lookup || m_install.running
        || !m_updaterFactory)
        return;
    const double wait = m_newestRelease.dueIn(m_ownership.channel(), m_deps.scheduler->now(), staleLookupInterval);
    if (wait <= 0)
        lookUpNewest();
    // A window left open for days asks again when the day is over, if yt-dlp is still stale then.
    if (!m_nextStaleLookup || !m_nextStaleLookup->pending())
        m_nextStaleLookup = m_deps.scheduler->schedule(
            wait > 0 ? wait : staleLookupInterval, this, [this] { updateYtDlpNotice(); });
}

void BurbViewModel::newestFound(YtDlpChannel channel, const std::optional<YtDlpVersion> &newest)
{
    const QString target = m_lookup ? m_lookup->targetPath() : QString();
    if (m_lookup)
        m_lookup->deleteLater();
    m_lookup = nullptr;
    m_newestRelease.note(channel, m_deps.scheduler->now(), newest);
    const YtDlpCheck inUse = currentYtDlp();
    const bool newer = newest && (!inUse.version || YtDlpVersion::compare(*newest, *inUse.version) > 0);
    const bool healing = m_brokenBySite.has_value();
    if (healing) {
        m_brokenBySite = newer ? newest : std::nullopt;
        // Nothing newer to heal with: the next failure offers the nightly builds.
        m_newestInUse = newest && !newer && inUse.version && channel == m_ownership.channel();
    }
    updateYtDlpNotice();
    // Outside a failure the newer release is only told.
    if (healing && newer && !m_install.running && channel == m_ownership.channel()
        && m_ownership.mayReplace(inUse.path, target)) {
        m_healing = true;
        installYtDlp();
    }
}

void BurbViewModel::cancelInstall()
{
    if (m_updater)
        m_updater->cancel();
}

void BurbViewModel::setNotice(const Notice &notice)
{
    m_notice = notice;
    announceNotice();
}

void BurbViewModel::announceNotice()
{
    // Compares the result of notice() rather than m_notice, because a change of the store's save
    // error leads here too.
    if (notice() == m_announcedNotice)
        return;
    m_announcedNotice = notice();
    emit noticeChanged();
}

// The derived values are announced whenever one of their inputs changed.
BurbViewModel::HeldAnnouncements::HeldAnnouncements(BurbViewModel &model) : m_model(model)
{
    // A counter, not a flag, so holds can be nested and only the end of the outermost one
    // announces.
    ++m_model.m_held;
}

BurbViewModel::HeldAnnouncements::~HeldAnnouncements()
{
    if (--m_model.m_held == 0)
        m_model.announceDerived();
}

void BurbViewModel::announceDerived()
{
    if (m_held > 0)
        return;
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
    // Only what flipped is announced.
    const Enablements now = enablements();
    const Enablements before = std::exchange(m_announcedEnablements, now);
    if (now.download != before.download)
        emit canDownloadChanged();
    if (now.resume != before.resume)
        emit canContinueChanged();
    if (now.stop != before.stop)
        emit canStopChanged();
    if (now.startOver != before.startOver)
        emit canStartOverChanged();
    if (now.queue != before.queue)
        emit canQueueChanged();
    if (now.queueList != before.queueList)
        emit canQueueListChanged();
}

// At start, before any link, and after an install: a missing, outdated or
// stale yt-dlp is told at once, not at the first analysis. The version is
// asked in the background (or remembered from an earlier start).
void BurbViewModel::checkTools()
{
    const ToolPaths::Context context = ToolPaths::Context::from(m_deps.toolContext);
    const auto ytdlp = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    // Kept for updateYtDlpNotice(), which otherwise reports a missing tool only once the analyser
    // has noticed it.
    m_ytDlpAbsentAtStart = !ytdlp;
    if (ytdlp)
        m_versions.probe(*ytdlp, YtDlpCommand::environment(ToolPaths::environment(context)));
    updateYtDlpNotice();
}

YtDlpCheck BurbViewModel::currentYtDlp() const
{
    const ToolPaths::Context context = ToolPaths::Context::from(m_deps.toolContext);
    return YtDlpCheck::of(
        ToolPaths::find(QStringLiteral("yt-dlp"), context), &m_versions, YtDlpCheck::dayOf(m_deps.scheduler->now()));
}

void BurbViewModel::updateYtDlpNotice()
{
    YtDlpCheck check = currentYtDlp();
    // A missing one is told once it was looked for; a version on its way is not yet a word.
    const bool told = check.problem == YtDlpCheck::Problem::missing
        ? m_analyser.ytDlpMissing() || m_ytDlpAbsentAtStart
        : check.problem != YtDlpCheck::Problem::unprobed;
    if (!told)
        check.problem = YtDlpCheck::Problem::none;
    lookUpIfStale(check);
    if (check.problem == YtDlpCheck::Problem::stale && check.version) {
        // The day's look-up named a newer one: the notice names it too.
        const auto newest = m_newestRelease.newest(m_ownership.channel());
        if (newest && YtDlpVersion::compare(*newest, *check.version) > 0)
            check.newest = newest;
    }
    // Failing downloads say more than the release date does.
    if (m_brokenBySite && check.problem != YtDlpCheck::Problem::missing && check.problem != YtDlpCheck::Problem::outdated) {
        check.problem = YtDlpCheck::Problem::brokenBySite;
        check.newest = *m_brokenBySite;
        check.nightlyOffered = m_offerNightly;
    }
    if (check.problem == YtDlpCheck::Problem::none)
        check.version.reset(); // nothing to tell
    if (check.problem == m_ytDlp.problem && check.version == m_ytDlp.version && check.newest == m_ytDlp.newest
        && check.nightlyOffered == m_ytDlp.nightlyOffered)
        return;
    m_ytDlp = check;
    emit ytDlpChanged();
}

void BurbViewModel::kwa(qint64 repetitions)
{
    m_kwaRepetitions = repetitions; // read with the pulse
    ++m_kwaPulse;
    emit kwaPulseChanged();
}

} // namespace burb
