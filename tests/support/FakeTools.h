#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "controller/BurbViewModel.h"
#include "ManualScheduler.h"
#include "model/PersistedData.h"

namespace burbtest {

// A temporary home whose ~/.local/bin holds scripted stand-ins for yt-dlp,
// ffmpeg and deno. Nothing else is searched, so the real tools never answer.
// Each yt-dlp run records its arguments and runs scenario-<n>.sh if present,
// else scenario.sh (sourced by /bin/sh, so it can print, trap and exit).
//
// A scenario may call these shell functions (see ytdlpScript):
//   write_output [ext]  writes the finished file the download names;
//   answer_analysis     waits while analysis is held, then prints the
//                       analysis answer and exits 0, or fails without one;
//   run_download        prints the download lines, waits while downloads are
//                       held, exits with the set status (0 if none) and on
//                       success leaves the finished file.
// $analysis is non-empty in a run that is the metadata query (or a list's
// flat listing, which also sets $listing).
class FakeTools {
public:
    FakeTools();

    QString home() const { return m_dir.path(); }
    QString binDir() const { return m_dir.path() + QStringLiteral("/.local/bin"); }

    void install(const QString &name, const QString &body = QStringLiteral("exit 0"));
    void remove(const QString &name);
    void installAll()
    {
        install(QStringLiteral("yt-dlp"), ytdlpScript());
        install(QStringLiteral("ffmpeg"));
        install(QStringLiteral("deno"));
    }

    // What the fake yt-dlp does: for every run, or only for run `n` (1-based).
    void setScenario(const QString &shell);
    void setScenario(int n, const QString &shell);

    // What `yt-dlp --version` prints (2026.08.19 unless set); not counted as a call.
    void setVersion(const QString &text);

    // A scenario driven by the files below: the metadata query answers with
    // the analysis answer, any other run is a download.
    static QString answeringScenario();

    // The files answer_analysis and run_download read. False when a file
    // cannot be written or removed.
    [[nodiscard]] bool setAnalysisAnswer(const QString &json);
    [[nodiscard]] bool setDownloadLines(const QByteArray &lines);
    [[nodiscard]] bool setExitCode(int code);
    [[nodiscard]] bool holdAnalysis() { return writeFile(QStringLiteral("hold-analysis"), "1"); }
    [[nodiscard]] bool releaseAnalysis() { return removeFile(QStringLiteral("hold-analysis")); }
    [[nodiscard]] bool holdDownloads() { return writeFile(QStringLiteral("hold"), "1"); }
    [[nodiscard]] bool releaseDownloads() { return removeFile(QStringLiteral("hold")); }

    int calls() const;
    QStringList arguments(int n) const;

    burb::ToolPaths::Context context() const;

    static QString ytdlpScript();

private:
    bool writeFile(const QString &name, const QByteArray &bytes) const;
    bool removeFile(const QString &name) const;

    QTemporaryDir m_dir;
};

// A controller wired to fakes: manual clock, temporary state file and folders.
class ControllerRig {
public:
    ControllerRig();
    // Ends what the controller left running, as the app does at quit.
    ~ControllerRig();

    QString statePath() const { return m_state.path() + QStringLiteral("/BurbletMaravel/state.json"); }
    QString defaultFolder() const { return m_state.path() + QStringLiteral("/Downloads"); }
    QString tempPath() const { return m_state.path(); }
    QString childGroupPath() const { return m_state.path() + QStringLiteral("/run/download-group"); }

    burb::BurbDependencies dependencies();
    burb::BurbViewModel &make(); // creates (or re-creates) the controller
    burb::BurbViewModel &vm() { return *m_vm; }
    void destroy() { m_vm.reset(); }

    // The file as saved now.
    std::optional<burb::PersistedData> saved() const;
    void save(const burb::PersistedData &data) const;

    ManualScheduler scheduler;
    FakeTools tools;
    std::optional<QString> pickedFolder; // what the folder picker answers
    // Free bytes of a folder's file system; none: the real ones.
    std::function<qint64(const QString &)> freeBytes;
    // Seconds without growth before a download is restarted. The test clock
    // jumps minutes while a stand-in has not even started, so the stall watch
    // is off unless a test sets the app's 60 (its own tests do).
    double stallSeconds = 1e9;
    // Where yt-dlp's version is kept between starts (make()); empty: not kept.
    QString versionMemoryPath;
    // The state file read and written off the test's thread, as the app does.
    burb::StateWriter::Mode stateFileThreading = burb::StateWriter::Mode::inPlace;
    QStringList openedFolders;
    QStringList pickerStartFolders;

private:
    QTemporaryDir m_state;
    std::unique_ptr<burb::BurbViewModel> m_vm;
};

// A video as yt-dlp's metadata query prints it, on one line. `extra` adds
// fields or replaces them (a null value stays null).
QString videoJson(const QString &id = QStringLiteral("dQw4w9WgXcQ"), const QString &title = QStringLiteral("Лягушки"),
    qint64 bytes = 1000, const QJsonObject &extra = {});

// A list as yt-dlp's flat listing prints it, on one line: entries of the
// given videos, each titled in Cyrillic.
QString flatListJson(const QString &listID, const QString &title, const QStringList &videoIDs);

} // namespace burbtest
