#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace burbtest {

// The application's executable (or another program, for comparison) run as
// a user would start it, with a given home folder (ToolHome's, whose
// ~/.local/bin holds the tools):
//
//   - HOME is that folder; XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
//     XDG_STATE_HOME are unset, so the state file is
//     $HOME/.local/share/BurbletMaravel/state.json; XDG_RUNTIME_DIR is
//     $HOME/run (mode 0700); QT_QPA_PLATFORM is offscreen;
//   - the sanitizers' options pass through, and LeakSanitizer gets the
//     project's suppressions when no other are given;
//   - it leads its own process group, dies with this process's main thread
//     (so a test killed on time-out leaves no window behind), and its standard
//     output and error go to files in the home folder.
//
// Dropping an AppRun kills the app's group if it still runs.
class AppRun {
public:
    AppRun(QString executable, QString home);
    ~AppRun();
    AppRun(const AppRun &) = delete;
    AppRun &operator=(const AppRun &) = delete;

    // Extra variables for the app (BURBLET_NETWORK_PROBE, say); set before start().
    void setVariable(const QString &name, const QString &value) { m_extra.insert(name, value); }
    // Arguments after the program's name; none by default.
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }

    // False (with a reason) when the app cannot be started.
    bool start(QString *error = nullptr);
    pid_t pid() const { return m_pid; }
    // Collects the exit if there is one; false once it has ended.
    bool isRunning();
    // True once it has ended within `timeoutMs`.
    bool waitForExit(int timeoutMs);
    bool exitedNormally() const { return m_exited && m_signal == 0; }
    int exitCode() const { return m_code; }
    int exitSignal() const { return m_signal; }

    // To the app alone, or (kill) SIGKILL to its whole group, then waits.
    bool sendSignal(int number);
    void kill();

    QString stderrPath() const { return m_stderrPath; }
    QString stderrText() const;
    // The sanitizers' "ERROR:" reports on its standard error; empty when none.
    QString sanitizerErrors() const;

    QProcessEnvironment environment() const;
    static QString statePath(const QString &home);

private:
    QString m_executable;
    QString m_home;
    QProcessEnvironment m_extra;
    QStringList m_arguments;
    QString m_stderrPath;
    pid_t m_pid = 0;
    bool m_exited = false;
    int m_code = -1;
    int m_signal = 0;
};

} // namespace burbtest
