/*
 * Sets up a temporary home, state folder and download folder, and builds view models whose
 * dependencies point into them. A test first puts files in place with setVideo(), saveJobs() or
 * writeFile(), then calls makeModel(). The yt-dlp script looks for its files in bin() on each run,
 * so a test can steer it between runs or while it waits. Two clocks are involved: the scheduler
 * moves when a test advances it, while the scripts run in real time and have to be waited for on
 * the event loop.
 */
#pragma once

// A controller wired to a throw-away world for widget tests: a temporary
// state file, the manual clock, and stand-in tools in home/.local/bin.
//
// The stand-in yt-dlp answers the metadata query with video.json (once the
// file "hold-analysis" is gone), and a
// download by printing the lines of download.txt, then waiting while the
// file "hold" exists, then exiting with the status in exitcode (0 if none).

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "BurbViewModel.h"
#include "DownloadJob.h"
#include "ManualScheduler.h"
#include "PersistedData.h"
#include "StateStore.h"

namespace burbtest {

class UiWorld {
public:
    UiWorld()
    {
        // QFile does not create parent folders, so these must exist before the scripts are
        // written.
        QDir().mkpath(bin());
        QDir().mkpath(root.filePath(QStringLiteral("state")));
        QDir().mkpath(folder());
        // The script text needs the folder as raw bytes in the file system's encoding. It lands
        // between single quotes there, so spaces in the path do no harm.
        const QByteArray b = QFile::encodeName(bin());
        // The order of the checks sorts the calls: --version first, then a metadata query wherever
        // its flag stands, and anything else is a download. The last part builds the file name as
        // yt-dlp would: with --paths /d and --output "A 100%% [x].%(ext)s", sed first makes the
        // ending mkv, then turns %% into %, giving "/d/A 100% [x].mkv". A status other than 0
        // leaves no file.
        writeExecutable(QStringLiteral("yt-dlp"),
                        "#!/bin/sh\n"
                        "if [ \"$1\" = --version ]; then echo 2026.08.19; exit 0; fi\n"
                        "for a in \"$@\"; do\n"
                        "  if [ \"$a\" = \"--dump-single-json\" ]; then\n"
                        "    while [ -e '" + b + "/hold-analysis' ]; do /bin/sleep 0.05; done\n"
                        "    if [ -e '" + b + "/video.json' ]; then /bin/cat '" + b + "/video.json'; exit 0; fi\n"
                        "    echo 'ERROR: no video'; exit 1\n"
                        "  fi\n"
                        "done\n"
                        "if [ -e '" + b + "/download.txt' ]; then /bin/cat '" + b + "/download.txt'; fi\n"
                        "while [ -e '" + b + "/hold' ]; do /bin/sleep 0.05; done\n"
                        "code=0\n"
                        "if [ -e '" + b + "/exitcode' ]; then read code < '" + b + "/exitcode'; fi\n"
                        // A successful download leaves its file, named as the app asked.
                        "paths=; out=; prev=\n"
                        "for a in \"$@\"; do case \"$prev\" in --paths) paths=$a;; --output) out=$a;; esac; prev=$a; done\n"
                        "if [ \"$code\" = 0 ] && [ -n \"$out\" ]; then\n"
                        "  f=$(printf '%s/%s' \"$paths\" \"$out\" | /bin/sed -e 's/%(ext)s$/mkv/' -e 's/%%/%/g')\n"
                        "  printf video > \"$f\"\n"
                        "fi\n"
                        "exit $code\n");
        writeExecutable(QStringLiteral("ffmpeg"), "#!/bin/sh\nexit 0\n");
        writeExecutable(QStringLiteral("deno"), "#!/bin/sh\nexit 0\n");
    }

    // Declared first, so it is destroyed after the other members; its destructor deletes the whole
    // tree.
    QTemporaryDir root;
    ManualScheduler scheduler;
    // Folders the model asked to open, in order, recorded instead of starting a file manager.
    QStringList openedFolders;

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString bin() const { return root.filePath(QStringLiteral("home/.local/bin")); }
    QString statePath() const { return root.filePath(QStringLiteral("state/state.json")); }
    QString folder() const { return root.filePath(QStringLiteral("Downloads")); }

    // Truncates, so a second call replaces the content. A failed QVERIFY marks the test as failed
    // but returns from this method alone; the caller carries on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(bin()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Removing a file that is not there is ignored, so release() without hold() does no harm.
    void removeFile(const QString &name) { QFile::remove(QDir(bin()).filePath(name)); }

    // The metadata the stand-in yt-dlp prints.
    void setVideo(const QJsonObject &json) { writeFile(QStringLiteral("video.json"), QJsonDocument(json).toJson(QJsonDocument::Compact)); }
    // The default id is the one in analyse()'s default link, so the two agree without arguments.
    static QJsonObject videoJson(const QString &id = QStringLiteral("dQw4w9WgXcQ"),
                                 const QString &title = QStringLiteral("Лягушки поют"))
    {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
                           {QStringLiteral("uploader"), QStringLiteral("Пруд")}, {QStringLiteral("duration"), 125.0}};
    }

    // Downloads keep running until release() is called.
    void hold() { writeFile(QStringLiteral("hold"), "1"); }
    // The script looks for the file every 0.05 s, so the download ends shortly after this, not at
    // once.
    void release() { removeFile(QStringLiteral("hold")); }

    // The result holds the address of scheduler and a callback that captures this, so the world
    // must outlive any model built from it.
    burb::BurbDependencies dependencies()
    {
        burb::BurbDependencies deps;
        deps.scheduler = &scheduler;
        deps.statePath = statePath();
        deps.defaultFolder = folder();
        const QString h = home();
        const QString nothing = root.filePath(QStringLiteral("nothing"));
        deps.toolContext = [h, nothing] {
            QProcessEnvironment env;
            env.insert(QStringLiteral("PATH"), nothing);
            return burb::ToolPaths::Context{h, {}, env};
        };
        // An empty optional means no folder was picked. A test that needs a choice changes this
        // field before it builds its model.
        deps.chooseFolder = [](const QString &) { return std::optional<QString>(); };
        deps.openFolder = [this](const QString &f) { openedFolders << f; };
        return deps;
    }

    // Each call uses the same state path, so a second model can stand for a restart of the app.
    std::unique_ptr<burb::BurbViewModel> makeModel() { return std::make_unique<burb::BurbViewModel>(dependencies()); }

    // The video id comes from a hash of the title, so jobs with equal titles share an id and a
    // link. State, progress and message are set directly after create(), which lets a test start
    // from any combination.
    burb::DownloadJob job(const QString &title, burb::JobState state = burb::JobState::paused, double progress = 0.0,
                          const QString &message = QStringLiteral("Ожидает загрузки"), double createdAt = 800000000.0)
    {
        burb::VideoInfo info;
        info.id = QStringLiteral("vid") + QString::number(qHash(title), 16);
        info.title = title;
        burb::DownloadJob j = burb::DownloadJob::create(QStringLiteral("https://www.youtube.com/watch?v=") + info.id,
                                                        info, folder(), QStringLiteral("none"), createdAt);
        j.state = state;
        j.progress = progress;
        j.lastMessage = message;
        return j;
    }

    // Call it before makeModel(), so that the file is in place when the model is built.
    void saveJobs(const QList<burb::DownloadJob> &jobs)
    {
        burb::PersistedData data;
        data.jobs = jobs;
        data.folder = folder();
        data.cookiesBrowser = QStringLiteral("none");
        QVERIFY(burb::StateStore::save(data, statePath()).ok());
    }

    // Runs the analysis of a link to the end: the wait, then the stand-in yt-dlp.
    static void analyse(burb::BurbViewModel &model, ManualScheduler &scheduler,
                        const QString &link = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"))
    {
        model.setUrl(link);
        model.scheduleAnalysis();
        scheduler.advance(0.65);
        // Checking analyzing() alone could pass too early, as it may still be false while the
        // preparing message stands. With "hold-analysis" in place this runs into the 10 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(!model.analyzing() && model.analysisMessage() != QStringLiteral("Подготовка анализа…"), 10000);
    }

private:
    void writeExecutable(const QString &name, const QByteArray &text)
    {
        QFile file(QDir(bin()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closed before it can be run, because Linux refuses to execute a file that is still open
        // for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// Waits on the event loop, also after a failed check (unlike QTRY_*).
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the short sleep keeps the loop
        // from using a full core.
        QThread::msleep(2);
    }
    return true;
}

// The colour of a pixel of a widget as drawn right now.
inline QColor pixelOf(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Compares each channel on its own and ignores alpha. The limit is inclusive: with 6, red 100 and
// 106 are near, 100 and 107 are not.
inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace burbtest
