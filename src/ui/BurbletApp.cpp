#include "BurbletApp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "ui/BurbCommandLine.h"
#include "ui/BurbLinkIntake.h"
#include "ui/ClipboardText.h"
#include "ui/BurbQtTranslations.h"
#include "ui/BurbSingleInstance.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "ui/StatusText.h"
#include "net/DesktopNotifier.h"
#include "net/YtDlpInstaller.h"
#include "tools/CrashLoopGuard.h"
#include "tools/ProcessRunner.h"
#include "controller/Scheduler.h"
#include "net/SleepInhibitor.h"
#include "net/SystemNetworkWatch.h"

namespace burb {

namespace {
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int number)
{
    const char byte = char(number);
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

const DownloadJob *findJob(const BurbViewModel &model, const QUuid &id)
{
    for (const DownloadJob &job : model.jobs())
        if (job.id == id)
            return &job;
    return nullptr;
}

// The notifier and the inhibitor know nothing of the controller: they are
// told here, and live as its children so they go with it.
void wireDesktopServices(BurbViewModel *model, QWidget *window)
{
    auto *notifier = new DesktopNotifier(
        [window = QPointer<QWidget>(window)] { return window && window->isActiveWindow(); }, model);
    QObject::connect(model, &BurbViewModel::jobCompleted, notifier, [model, notifier](const QUuid &id) {
        if (const DownloadJob *job = findJob(*model, id))
            notifier->jobCompleted(job->title, job->url);
    });
    QObject::connect(model, &BurbViewModel::jobPausedForMissingTool, notifier, [model, notifier](const QUuid &id) {
        if (const DownloadJob *job = findJob(*model, id))
            notifier->jobPausedForMissingTool(job->title, StatusText::of(*job));
    });

    auto *inhibitor = new SleepInhibitor(model);
    QObject::connect(
        model, &BurbViewModel::isBusyChanged, inhibitor, [model, inhibitor] { inhibitor->setBusy(model->isBusy()); });
    inhibitor->setBusy(model->isBusy());
    QObject::connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, inhibitor, &SleepInhibitor::shutdown);
}

// A crash this soon after the start-up resume counts towards holding it back.
constexpr int crashWindowMs = 30000;

std::optional<QString> pickFolder(QWidget *parent, const QString &start)
{
    QFileDialog dialog(parent, BurbletApp::tr("Выбрать"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, BurbletApp::tr("Выбрать"));
    dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
} // namespace

BurbletApp::Start BurbletApp::readCommandLine(int argc, char *argv[])
{
    if (argc <= 1)
        return {}; // the usual start costs nothing here
    BurbCommandLine command;
    {
        // Only for reading the arguments as Qt does; gone before the window's.
        QCoreApplication core(argc, argv);
        installTranslations(&core); // the answer speaks the window's language
        command = BurbCommandLine::parse(QCoreApplication::arguments());
    }
    switch (command.action) {
    case BurbCommandLine::Action::help:
    case BurbCommandLine::Action::version:
        std::fputs(qPrintable(command.output + QLatin1Char('\n')), stdout);
        return {0, {}};
    case BurbCommandLine::Action::error:
        std::fputs(qPrintable(command.output + QLatin1Char('\n')), stderr);
        return {2, {}};
    case BurbCommandLine::Action::run:
        break;
    }
    return {std::nullopt, command.link};
}

BurbletApp::BurbletApp(QApplication &app, QString link) : m_app(app), m_link(std::move(link)) { }

BurbletApp::~BurbletApp()
{
    // The window observes the controller, so it goes first.
    m_window.reset();
    m_model.reset();
}

int BurbletApp::run()
{
    m_app.setApplicationName(QStringLiteral("Burblet"));
    m_app.setOrganizationName(QStringLiteral("BurbletMaravel"));
    m_app.setDesktopFileName(QStringLiteral("burblet"));

    m_scheduler = std::make_unique<RealScheduler>();
    BurbDependencies deps = BurbDependencies::system(m_scheduler.get());

    const QString stateFolder = QFileInfo(deps.statePath).absolutePath();
    auto *guard = new BurbSingleInstance(stateFolder, BurbSingleInstance::serverNameFor(stateFolder), this);
    if (!guard->acquire()) {
        if (guard->handOver(m_link))
            return 0;
        // The link would be lost without a word.
        std::fputs(qPrintable(tr("burblet: Burblet уже запущен, но не ответил — ссылка не передана") + QLatin1Char('\n')),
            stderr);
        return 1;
    }

    installSignalPipe();
    installTranslations(this);
    BurbTheme::apply();
    m_app.setWindowIcon(QIcon(QPixmap::fromImage(BurbTheme::picture(QStringLiteral(":/BurbIcon.png")))));

    deps.chooseFolder = [this](const QString &start) { return pickFolder(m_window.get(), start); };
    deps.openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    deps.networkWatch = new SystemNetworkWatch(this);
    // The file's "lastMessage" in the language of the moment, for earlier versions.
    deps.statusWords = [](const JobStatus &status) { return StatusText::of(status); };
    // Two crashes in a row right after the start-up resume: this start
    // resumes nothing by itself.
    m_crashGuard = std::make_unique<CrashLoopGuard>(stateFolder + QStringLiteral("/resume-crashes"), &FileChores::shared());
    if (!m_crashGuard->allowsResume())
        deps.holdStartupResume = JobStatus::Kind::crashedAtResume;
    else if (!guard->proven())
        deps.holdStartupResume = JobStatus::Kind::maybeNotAlone; // two copies must never write one job
    m_model = std::make_unique<BurbViewModel>(std::move(deps));
    m_model->setUpdaterFactory([](QObject *parent) { return new YtDlpInstaller(parent); });
    connect(m_model.get(), &BurbViewModel::startupResumeBegun, this, [this] {
        m_crashGuard->arm();
        QTimer::singleShot(crashWindowMs, this, [this] { m_crashGuard->clear(); });
    });
    connect(&m_app, &QCoreApplication::aboutToQuit, this, [this] { m_crashGuard->clear(); });
    if (!m_crashGuard->allowsResume())
        m_crashGuard->clear(); // the user decides now; a later start may resume again
    m_window = std::make_unique<BurbWindow>(m_model.get(), m_scheduler.get());
    // Desktop services beside the controller: they only listen to it.
    new BurbLinkIntake(m_window.get(), new ClipboardText(ClipboardText::helperForPlatform()));
    wireDesktopServices(m_model.get(), m_window.get());

    connect(guard, &BurbSingleInstance::activationRequested, this, [this](const QString &link) {
        if (!link.isEmpty())
            takeLink(link);
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    });
    connect(m_window.get(), &BurbWindow::closed, this, [this] {
        shutdownOnce();
        m_app.quit();
    });
    connect(&m_app, &QCoreApplication::aboutToQuit, this, &BurbletApp::shutdownOnce);

    m_window->show();
    if (!m_link.isEmpty())
        takeLink(m_link);
    const int status = m_app.exec();
    shutdownOnce();
    // No event loop runs any more: end what the children left running, and
    // the runs that kept themselves alive for them.
    ProcessRunner::endAll();
    return status;
}

// A link from the command line goes where a typed one would.
void BurbletApp::takeLink(const QString &link)
{
    m_model->setUrl(link);
    m_model->scheduleAnalysis();
}

void BurbletApp::shutdownOnce()
{
    if (m_shutDown || !m_model)
        return;
    m_shutDown = true;
    m_model->shutdown();
}

bool BurbletApp::installSignalPipe()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &BurbletApp::signalArrived);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}

void BurbletApp::signalArrived()
{
    char buffer[16];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) { }
    shutdownOnce();
    m_app.quit();
}

} // namespace burb
