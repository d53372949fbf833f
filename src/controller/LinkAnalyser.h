#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "controller/AnalysisState.h"
#include "controller/YtDlpQuery.h"
#include "tools/ProcessRunner.h"
#include "controller/Scheduler.h"
#include "tools/ToolPaths.h"
#include "controller/VersionProbe.h"
#include "tools/YtDlpTree.h"
#include "model/VideoInfo.h"

namespace burb {

// Finds out, without a button press, which video a link points to: waits for
// a pause in typing, runs yt-dlp's metadata query and publishes the video.
// Only the newest request ever changes what is shown.
class LinkAnalyser : public QObject {
    Q_OBJECT

public:
    struct Inputs {
        Scheduler *scheduler = nullptr;
        std::function<ToolPaths::Context()> toolContext;
        std::function<QString()> cookiesBrowser; // read when yt-dlp starts
        VersionProbe *versions = nullptr;        // not owned; none: versions are not checked
        const YtDlpTree *tree = nullptr;         // not owned; none: yt-dlp runs as it is
    };

    explicit LinkAnalyser(Inputs inputs, QObject *parent = nullptr);

    const std::optional<VideoInfo> &video() const { return m_video; }
    const AnalysisState &state() const { return m_state; }
    bool analyzing() const { return m_analyzing; }
    // The last analysis found no yt-dlp.
    bool ytDlpMissing() const { return m_ytDlpMissing; }

    // A new request for the link as typed; cancels every older one.
    void schedule(const QString &url);
    // Cancels the wait and stops a running query.
    void shutdown();

signals:
    void videoChanged();
    void stateChanged();
    void analyzingChanged();
    void ytDlpMissingChanged();

private:
    void analyze(const QString &link, qint64 revision);
    YtDlpVersionWait m_waiting; // the analysis waiting for yt-dlp's version
    void line(const QString &text, qint64 revision, YtDlpQueryOutput &buffers);
    void finished(const ProcessRunner::Exit &exit, qint64 revision, const YtDlpQueryOutput &buffers);
    void setVideo(const std::optional<VideoInfo> &video);
    void setState(const AnalysisState &state);
    void setAnalyzing(bool analyzing);
    void setYtDlpMissing(bool missing);

    Inputs m_in;
    std::optional<VideoInfo> m_video;
    AnalysisState m_state;
    bool m_analyzing = false;
    bool m_ytDlpMissing = false;
    std::shared_ptr<ScheduledTask> m_debounce;
    std::shared_ptr<ProcessRunner> m_runner;
    qint64 m_revision = 0;
};

} // namespace burb
