#pragma once

#include <QObject>

#include <memory>

class QApplication;
class QSocketNotifier;

namespace burb {

class CrashLoopGuard;

class BurbViewModel;
class BurbWindow;
class RealScheduler;

// The application: one scheduler, one controller and its window, the
// single-copy guard, and a clean end (the controller's shutdown exactly once)
// on quit, on closing the window and on SIGTERM, SIGINT or SIGHUP.
class BurbletApp : public QObject {
    Q_OBJECT
public:
    explicit BurbletApp(QApplication &app);
    ~BurbletApp() override;

    // Runs the event loop; returns the process's exit status.
    int run();

    void shutdownOnce();

private:
    bool installSignalPipe();
    void signalArrived();

    QApplication &m_app;
    std::unique_ptr<RealScheduler> m_scheduler;
    std::unique_ptr<CrashLoopGuard> m_crashGuard;
    std::unique_ptr<BurbViewModel> m_model;
    std::unique_ptr<BurbWindow> m_window;
    QSocketNotifier *m_signalNotifier = nullptr;
    bool m_shutDown = false;
};

} // namespace burb
