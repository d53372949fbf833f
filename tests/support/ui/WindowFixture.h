#pragma once

#include <QAbstractItemModelTester>
#include <QString>

#include <memory>

#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "model/DownloadJob.h"
#include "FakeTools.h"
#include "Pixels.h"
#include "Wait.h"

class QAbstractButton;

namespace burb {
class BurbJobsSheet;
}

namespace burbtest {

// A controller and its window in a throw-away world: a ControllerRig whose
// stand-in yt-dlp answers from files (FakeTools::answeringScenario), with
// the default folder made. On the way out a running download is let go and
// stopped, then the window goes, then the controller.
class WindowFixture {
public:
    enum class Show { no, yes };

    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    ControllerRig world;
    std::unique_ptr<burb::BurbViewModel> model;
    std::unique_ptr<burb::BurbWindow> window;

    // The controller, made from the saved state on first use.
    burb::BurbViewModel &makeModel();
    // The window over the controller; when shown, false unless it got on screen.
    [[nodiscard]] bool open(const burb::BurbWindow::Options &options = {}, Show show = Show::yes);
    // Clicks "all jobs"; false unless the sheet came up. From then on the
    // sheet's model runs under QAbstractItemModelTester.
    [[nodiscard]] bool openJobs();
    burb::BurbJobsSheet *sheet() const;
    // A named button of the window, or null.
    QAbstractButton *button(const char *name) const;

    // A job in the default folder, as the state file keeps it.
    burb::DownloadJob job(const QString &title, burb::JobState state = burb::JobState::paused, double progress = 0.0,
        const QString &message = QStringLiteral("Ожидает загрузки"), double createdAt = 800000000.0) const;
    // The same for a given video (its link is the watch page of `videoID`).
    burb::DownloadJob jobOf(const QString &videoID, const QString &title,
        burb::JobState state = burb::JobState::paused, double progress = 0.0,
        const QString &message = QStringLiteral("Ожидает загрузки"), double createdAt = 800000000.0) const;
    [[nodiscard]] bool saveJobs(const QList<burb::DownloadJob> &jobs) const;

    // What the stand-in yt-dlp answers; see FakeTools.
    [[nodiscard]] bool setVideo(const QString &json = videoJson()) { return world.tools.setAnalysisAnswer(json); }
    [[nodiscard]] bool hold() { return world.tools.holdDownloads(); }
    [[nodiscard]] bool release() { return world.tools.releaseDownloads(); }

    // Runs the analysis of a link to the end: the wait, then the stand-in.
    [[nodiscard]] bool analyse(const QString &link = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    // Analyses the default link and clicks "download"; false unless a
    // video was found and the download runs.
    [[nodiscard]] bool startDownload();

private:
    std::unique_ptr<QAbstractItemModelTester> m_jobsTester;
};

} // namespace burbtest
