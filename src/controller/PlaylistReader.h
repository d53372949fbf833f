#pragma once

#include "controller/YtDlpQuery.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "controller/PlaylistState.h"
#include "controller/Scheduler.h"
#include "controller/VersionProbe.h"
#include "model/PlaylistInfo.h"
#include "tools/ProcessRunner.h"
#include "tools/ToolPaths.h"
#include "tools/YtDlpTree.h"

namespace burb {

// Lists the videos of a list with yt-dlp's flat listing, so that they can be
// lined up at once. As with a video's analysis, only the newest request ever
// changes what is shown.
class PlaylistReader : public QObject {
    Q_OBJECT

public:
    struct Inputs {
        Scheduler *scheduler = nullptr;
        std::function<ToolPaths::Context()> toolContext;
        std::function<QString()> cookiesBrowser; // read when yt-dlp starts
        VersionProbe *versions = nullptr;        // not owned; none: versions are not checked
        const YtDlpTree *tree = nullptr;         // not owned; none: yt-dlp runs as it is
    };

    // The same pause in typing as a video's analysis waits for.
    static constexpr double debounceSeconds = 0.65;

    explicit PlaylistReader(Inputs inputs, QObject *parent = nullptr);

    const std::optional<PlaylistInfo> &playlist() const { return m_playlist; }
    const PlaylistState &state() const { return m_state; }
    // The link of the list asked for last; empty after clear().
    const QString &link() const { return m_link; }

    // Reads the list once typing pauses; cancels every older request.
    void schedule(const QString &link);
    // Reads the list at once; cancels every older request.
    void read(const QString &link);
    // Forgets the list and stops its reading.
    void clear();
    void shutdown();

signals:
    void playlistChanged();
    void stateChanged();

private:
    qint64 restart(const QString &link);
    void run(const QString &link, qint64 revision);
    void line(const QString &text, qint64 revision, YtDlpQueryOutput &buffers);
    void finished(const ProcessRunner::Exit &exit, qint64 revision, const YtDlpQueryOutput &buffers);
    void setPlaylist(const std::optional<PlaylistInfo> &playlist);
    void setState(const PlaylistState &state);

    Inputs m_in;
    std::optional<PlaylistInfo> m_playlist;
    PlaylistState m_state;
    QString m_link;
    YtDlpVersionWait m_waiting; // the reading waiting for yt-dlp's version
    std::shared_ptr<ScheduledTask> m_debounce;
    std::shared_ptr<ProcessRunner> m_runner;
    qint64 m_revision = 0;
};

} // namespace burb
