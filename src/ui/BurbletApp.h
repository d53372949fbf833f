#pragma once

#include <QObject>

#include <QString>

#include <memory>
#include <optional>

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
    // What main() does before any window: answer --help, --version or a bad
    // argument on the terminal (with the exit status), or start with a link.
    struct Start {
        std::optional<int> exitCode;
        QString link;
    };
    static Start readCommandLine(int argc, char *argv[]);

    // `link`, when given, goes in the field (or to the copy already running).
    explicit BurbletApp(QApplication &app, QString link = {});
    ~BurbletApp() override;

    // Runs the event loop; returns the process's exit status.
    int run();

    void shutdownOnce();

private:
    bool installSignalPipe();
    void takeLink(const QString &link);
    void signalArrived();

    QApplication &m_app;
    QString m_link;
    std::unique_ptr<RealScheduler> m_scheduler;
    std::unique_ptr<CrashLoopGuard> m_crashGuard;
    std::unique_ptr<BurbViewModel> m_model;
    std::unique_ptr<BurbWindow> m_window;
    QSocketNotifier *m_signalNotifier = nullptr;
    bool m_shutDown = false;
};

} // namespace burb
