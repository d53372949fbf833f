#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AppRun.h"
#include "model/DownloadJob.h"
#include "MediaFixtures.h"
#include "MediaServer.h"
#include "Processes.h"
#include "ToolHome.h"

namespace burbtest {

// One end-to-end scene: the DASH fixture on a local server, a temporary home
// with the tools, one job in the state file, and the real application started
// in that home as often as the test asks. Dropping the rig kills every app it
// started and every process that mentions its home (yt-dlp, ffmpeg), before
// the home goes.
class E2eRig {
public:
    E2eRig() = default;
    ~E2eRig();
    E2eRig(const E2eRig &) = delete;
    E2eRig &operator=(const E2eRig &) = delete;

    // The home folder's name, before setUp (QTemporaryDir's form).
    void setHomeName(const QString &nameTemplate) { m_homeName = nameTemplate; }
    // Serves the fixture, installs the tools and saves the job with `state`.
    // Empty on success, else the reason.
    QString setUp(burb::JobState state);

    QString home() const { return m_tools ? m_tools->home() : QString(); }
    QString folder() const { return home() + QStringLiteral("/Видео"); }
    QString statePath() const { return AppRun::statePath(home()); }
    const burb::DownloadJob &job() const { return m_job; }
    QString outputFile() const { return folder() + QLatin1Char('/') + m_job.outputBase + QStringLiteral(".mkv"); }
    MediaServer &server() { return *m_server; }
    ToolHome &tools() { return *m_tools; }
    const MediaFixture &media() const { return m_media; }

    // File bytes served for the video and the audio representation.
    qint64 videoBytes() const { return m_videoBytes; }
    qint64 audioBytes() const { return m_audioBytes; }
    // From the first audio byte on, the server sends this many bytes per second.
    void throttleAudio(qint64 bytesPerSecond) { m_audioThrottle = bytesPerSecond; }

    // Arguments every later launch gives the app (a link, say).
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    // A variable every later launch passes to the app (BURBLET_YTDLP_RELEASE, say).
    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    // Starts the application; null (with the reason in `error`) on failure.
    AppRun *launch(QString *error, const QString &networkProbe = QString());

    // Serves at `bytesPerSecond`, starts the app and waits until the video
    // stream is past `share` of the media: a download under way. Null (with
    // the reason in `why`) when that does not come.
    AppRun *launchMidDownload(qint64 bytesPerSecond, double share, QString *why, const QString &networkProbe = {});
    // Waits for the job to finish, then quits leaving nothing; the reason when not.
    QString finishAndQuit(AppRun &app, int timeoutMs = 240000);

    // The job as the state file holds it now; no value when it does not parse.
    std::optional<burb::DownloadJob> savedJob() const;
    // The job's "lastMessage" as the file holds it.
    QString savedMessage() const;
    // Polls `done` until it holds, serving the test's own event loop (a
    // server of the test's thread keeps answering). Gives up after
    // `timeoutMs` or when `app` ends; the reason goes to `why`.
    static bool waitUntil(AppRun &app, const std::function<bool()> &done, int timeoutMs, QString *why);
    // Polls the state file until `done` holds for the job. Gives up after
    // `timeoutMs` or when `app` ends; the reason goes to `why`.
    bool waitForJob(
        AppRun &app, const std::function<bool(const burb::DownloadJob &)> &done, int timeoutMs, QString *why);

    // yt-dlp, ffmpeg and any other process of this scene but the apps.
    QList<ProcessInfo> helpers() const;
    // yt-dlp processes downloading (not asked for a version) for this scene.
    QList<ProcessInfo> downloaders() const;

    // Replaces ffmpeg with one that reads a merge's inputs at their own pace,
    // so that merging the 40 s fixture takes about 40 s; false restores the
    // plain link.
    bool setSlowMerge(bool slow);

    // From now on, every yt-dlp (Python) of this scene notes its process id
    // in a file when it ends in order (its own exit, also after an
    // interrupt), and not when a signal kills it. False when it cannot be set.
    bool noteOrderlyExits();
    QList<qint64> orderlyExits() const;

    // Sends SIGTERM and waits for the end; the reason when it does not end
    // in `timeoutMs`, ends with a failure or the sanitizers complained.
    static QString quitCleanly(AppRun &app, int timeoutMs = 10000);
    // quitCleanly, and then no process of this scene left.
    QString quitLeavingNothing(AppRun &app);

    // Why the saved job is not finished with a whole file alone in the folder
    // and at most `servedShare` of the media served (0: any); empty when it is.
    QString finishedWhole(double servedShare) const;

private:
    QString m_homeName;
    QHash<QString, QString> m_variables;
    QStringList m_arguments;
    MediaFixture m_media;
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<ToolHome> m_tools;
    std::vector<std::unique_ptr<AppRun>> m_apps;
    burb::DownloadJob m_job;
    std::atomic<qint64> m_videoBytes{0};
    std::atomic<qint64> m_audioBytes{0};
    std::atomic<qint64> m_audioThrottle{0};
    std::atomic<bool> m_audioThrottled{false};
};

// Stream kinds of a media file, sorted ("audio", "video").
QStringList streamTypes(const QString &file);
// Each stream's length in seconds, as the container records it; -1 when unknown.
QList<double> streamDurations(const QString &file);
// What `ffmpeg -v error -i FILE -f null -` prints; empty when it decodes cleanly.
QString decodeErrors(const QString &file);
// The files in a folder, sorted.
QStringList filesIn(const QString &folder);
// Why the finished file is not a whole 40 s video with one audio stream; empty when it is.
QString wholeFileProblems(const QString &file);

} // namespace burbtest
