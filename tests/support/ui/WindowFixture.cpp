#include "WindowFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

#include "tools/ProcessRunner.h"
#include "ui/BurbButton.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "model/PersistedData.h"
#include "model/StateStore.h"

namespace burbtest {

WindowFixture::WindowFixture()
{
    world.tools.installAll();
    world.tools.setScenario(FakeTools::answeringScenario());
    if (!QDir().mkpath(world.defaultFolder()))
        qFatal("cannot make %s", qPrintable(world.defaultFolder()));
}

WindowFixture::~WindowFixture()
{
    // A stand-in download must end before the controller goes.
    if (!release())
        qWarning("cannot let the stand-in download go");
    if (model && model->isBusy()) {
        model->stopDownload();
        // A stop during the wait for a retry leaves the job waiting, not running.
        if (!waitFor([this] {
                return !model->isBusy()
                    || (model->selectedJob() && model->selectedJob()->state == burb::JobState::retrying);
            }))
            qWarning("the download did not stop");
    }
    // Each of these points into the next: the tester watches the sheet's model, and the window
    // holds a plain pointer to the controller. Another order would leave a dangling pointer.
    m_jobsTester.reset();
    window.reset();
    model.reset();
    // As the app does at quit: a child still running (the start's version
    // check, say) is ended and its run released.
    burb::ProcessRunner::endAll();
}

burb::BurbViewModel &WindowFixture::makeModel()
{
    // A controller already made is returned as it is; state saved after that is not loaded by this
    // call.
    if (!model)
        model = std::make_unique<burb::BurbViewModel>(world.dependencies());
    return *model;
}

bool WindowFixture::open(const burb::BurbWindow::Options &options, Show show)
{
    window = std::make_unique<burb::BurbWindow>(&makeModel(), &world.scheduler, options);
    // True here says only that the window was made; nothing waits for it to appear.
    if (show == Show::no)
        return true;
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

bool WindowFixture::openJobs()
{
    if (!window)
        return false;
    QTest::mouseClick(window->jobsStrip()->allJobsButton(), Qt::LeftButton);
    if (!window->showingJobs())
        return false;
    // The sheet's model is asked for only after the click has brought up the sheet. In QtTest mode
    // a broken model rule fails the running test.
    m_jobsTester = std::make_unique<QAbstractItemModelTester>(
        sheet()->jobsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return QTest::qWaitForWindowExposed(sheet());
}

burb::BurbJobsSheet *WindowFixture::sheet() const
{
    return window ? window->jobsSheet() : nullptr;
}

QAbstractButton *WindowFixture::button(const char *name) const
{
    return window ? window->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
}

burb::DownloadJob WindowFixture::job(
    const QString &title, burb::JobState state, double progress, const QString &message, double createdAt) const
{
    return jobOf(QStringLiteral("vid") + QString::number(qHash(title), 16), title, state, progress, message, createdAt);
}

burb::DownloadJob WindowFixture::jobOf(const QString &videoID, const QString &title, burb::JobState state,
    double progress, const QString &message, double createdAt) const
{
    burb::VideoInfo info;
    info.id = videoID;
    info.title = title;
    burb::DownloadJob j = burb::DownloadJob::create(QStringLiteral("https://www.youtube.com/watch?v=") + info.id, info,
        world.defaultFolder(), QStringLiteral("none"), createdAt);
    j.state = state;
    j.progress = progress;
    j.status = {}; // a job as an earlier version saved it: its message stands
    j.lastMessage = message;
    return j;
}

// Call before the controller exists, or it will not see these jobs. The folder matches the one
// job() gives its jobs.
bool WindowFixture::saveJobs(const QList<burb::DownloadJob> &jobs) const
{
    burb::PersistedData data;
    data.jobs = jobs;
    data.folder = world.defaultFolder();
    data.cookiesBrowser = QStringLiteral("none");
    return burb::StateStore::save(data, world.statePath()).ok();
}

bool WindowFixture::analyse(const QString &link)
{
    burb::BurbViewModel &vm = makeModel();
    vm.setUrl(link);
    vm.scheduleAnalysis();
    world.scheduler.advance(0.65);
    return waitFor([&vm] { return !vm.analyzing() && vm.analysis().kind != burb::AnalysisState::Kind::preparing; });
}

bool WindowFixture::startDownload()
{
    QAbstractButton *download = button("downloadButton");
    // The order matters: analyse() makes the controller if need be, so `model` is set by the time
    // video() is asked.
    if (!download || !analyse() || !model->video())
        return false;
    QTest::mouseClick(download, Qt::LeftButton);
    return model->isBusy();
}

} // namespace burbtest
