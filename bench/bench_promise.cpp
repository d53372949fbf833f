// Measures what Burblet promises, a download that cannot be killed, against
// yt-dlp alone with the same command line where a comparison makes sense.
// bench/promise.sh builds it in Release and runs every part.
//
//   burb_bench_promise network <burblet> [runs] [outage s]  network return to the next media byte
//   burb_bench_promise resume <burblet> [runs] [plan]  bytes served after 3 stops and 2 kills
//                                                 (plan: s for a stop, k for a kill; "sksks")
//   burb_bench_promise flood [lines]              progress lines through the runner and the controller
//   burb_bench_promise restart <burblet> [runs]   process start to the resumed yt-dlp
//   burb_bench_promise paint <window> [runs]      start to first paint and memory, 10,000 jobs against none
//   burb_bench_promise writes <burblet> [runs] [s] bytes written per minute of downloading, 10,000 jobs
//   burb_bench_promise emit <lines>               the flood's child: prints progress lines
//
// Each part prints its figures, then result rows for the table:
//   row|measure|burblet|reference|target|met
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "AppRun.h"
#include "BenchJobs.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "MediaFixtures.h"
#include "PrivateBus.h"
#include "MediaServer.h"
#include "tools/ProcessRunner.h"
#include "Processes.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"
#include "ToolHome.h"
#include "tools/YtDlpVersion.h"

using namespace burb;
using namespace burbtest;

namespace {

// A steady clock, so a change of the system time cannot distort a difference. Times taken on
// different threads, as in FileWrites, can be subtracted from each other.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorts its own copy, so callers can still print the figures in run order. With an even count it
// averages the middle two: 1, 2, 3, 10 gives 2.5. Without figures it returns -1, which the tables
// show as it is.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString list(const std::vector<double> &values, int decimals)
{
    QStringList parts;
    for (double value : values)
        parts << QString::number(value, 'f', decimals);
    return parts.join(QStringLiteral(" "));
}

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    // Without the flush, lines would sit in the buffer until the end when the output goes to a
    // pipe or file.
    std::fflush(stdout);
}

void row(const QString &measure, const QString &burblet, const QString &reference, const QString &target, bool met)
{
    // A figure without a target is shown, not judged.
    const QString result = target == u"-" ? QStringLiteral("-") : met ? QStringLiteral("met") : QStringLiteral("NOT met");
    say(QStringLiteral("row|%1|%2|%3|%4|%5").arg(measure, burblet, reference, target, result));
}

// Polls `done` every millisecond or so; false after `timeoutMs`.
bool pollUntil(const std::function<bool()> &done, int timeoutMs)
{
    // Blocks the calling thread without running an event loop: timers and queued signals of this
    // thread stand still meanwhile. The condition is tested before the deadline, so a late success
    // still counts.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(1000);
    }
    return true;
}

// The DASH fixture on a local server, a home with the tools, one job.
class Scene {
public:
    // The order matters. The runs go first, then processes that still mention this home, such as a
    // yt-dlp whose parent was killed. The server is stopped by hand because its observer writes to
    // the atomics below, and those are declared after it and would otherwise be destroyed before
    // it.
    ~Scene()
    {
        apps.clear();
        // tools is still null when setUp failed before creating it.
        if (tools)
            killAllMentioning(tools->home());
        server.reset();
    }

    // Returns an empty text on success, otherwise the problem to print. With saveJob the job is
    // written to the app's state file, so the app finds it at its start; yt-dlp alone needs no
    // state.
    QString setUp(bool saveJob)
    {
        const auto fixture = dashFixture();
        if (!fixture.ok())
            return fixture.error().description();
        media = fixture.value();
        server = std::make_unique<MediaServer>(media.folder, 1800.0);
        // Installed before the server starts, so no body goes uncounted. Only .m4s paths count as
        // media; the manifest and other files must not pass for the return of the download.
        server->setBodyObserver([this](const QString &path, qint64 bytes) {
            if (!path.endsWith(QLatin1String(".m4s")))
                return;
            mediaBytes += bytes;
            // Swaps in the time only while the value is still 0, so the first media body after
            // arm() wins and later ones leave it alone.
            qint64 none = 0;
            if (armed)
                firstMediaNs.compare_exchange_strong(none, nowNs());
        });
        QString error;
        if (!server->start(&error))
            return error;
        tools = std::make_unique<ToolHome>();
        const auto installed = tools->install(server->url(media.entry));
        if (!installed.ok())
            return installed.error().description();
        QDir().mkpath(folder());
        // Saved as downloading, the state of a job whose app ended in mid-download; this is what
        // makes the app resume it without a click.
        job = dashJob(folder(), JobState::downloading);
        if (saveJob) {
            const auto saved
                = StateStore::save(PersistedData{{job}, folder(), QStringLiteral("none")}, AppRun::statePath(home()));
            if (!saved.ok())
                return saved.error().description();
        }
        return {};
    }

    QString home() const { return tools->home(); }
    QString folder() const { return home() + QStringLiteral("/Видео"); }
    QString output() const { return folder() + QLatin1Char('/') + job.outputBase + QStringLiteral(".mkv"); }
    // Clears the old time before arming. The other way round, a body served in between would have
    // its time wiped.
    void arm()
    {
        firstMediaNs = 0;
        armed = true;
    }

    // The reference stays valid when more runs are added: the vector moves its unique_ptrs, not
    // the AppRun objects. Earlier runs are kept until the scene ends.
    AppRun &burblet(const QString &executable, bool probe)
    {
        auto app = std::make_unique<AppRun>(executable, home());
        // Gives the address of the scene's own server, the one that outageOnce takes off line and
        // brings back.
        if (probe)
            app->setVariable(
                QStringLiteral("BURBLET_NETWORK_PROBE"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
        apps.push_back(std::move(app));
        return *apps.back();
    }

    // yt-dlp alone, through the same stand-in, with the app's command line.
    AppRun &ytDlp(const QStringList &arguments)
    {
        auto run = std::make_unique<AppRun>(tools->ytDlpPath(), home());
        run->setArguments(arguments);
        // The scene's tools come before the installed ones, so helpers looked up by name are found
        // there first.
        run->setVariable(QStringLiteral("PATH"), tools->binDir() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        // Makes Python write its output at once instead of holding it in a buffer while stdout is
        // a pipe.
        run->setVariable(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
        apps.push_back(std::move(run));
        return *apps.back();
    }

    // The app's download command line, made to write into this scene.
    QStringList downloadCall(const QString &otherHome = {}) const
    {
        // Searches from the newest call backwards for one with --paths, which skips calls without
        // it, such as a version query. An empty list means that no download was started, and
        // restart() polls for exactly that change.
        const QList<QStringList> calls = tools->calls();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (!it->contains(QStringLiteral("--paths")))
                continue;
            QStringList arguments = *it;
            if (!otherHome.isEmpty())
                arguments.replaceInStrings(otherHome, home());
            return arguments;
        }
        return {};
    }

    // Reads the state file as the app last saved it, so a result counts once it is on disk. An
    // unreadable file and an empty job list both give no value, and pollers simply try again.
    std::optional<DownloadJob> saved() const
    {
        const auto data = StateStore::load(AppRun::statePath(home()));
        if (!data || data->jobs.isEmpty())
            return std::nullopt;
        return data->jobs.first();
    }

    // Used between interruptions: a yt-dlp that outlived its parent would go on fetching, which
    // adds to the served bytes and works on the same files as the next run.
    bool noDownloaderLeft(int timeoutMs) const
    {
        return pollUntil(
            [this] {
                for (const ProcessInfo &process : processesMentioning(home()))
                    if (process.commandLine().contains(QLatin1String("yt-dlp")))
                        return false;
                return true;
            },
            timeoutMs);
    }

    MediaFixture media;
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<ToolHome> tools;
    std::vector<std::unique_ptr<AppRun>> apps;
    DownloadJob job;
    // Atomic because the server's observer updates these while the measuring thread is blocked in
    // pollUntil or a sleep.
    std::atomic<qint64> mediaBytes{0};
    std::atomic<bool> armed{false};
    std::atomic<qint64> firstMediaNs{0};
};

// ---- network return ---------------------------------------------------------

// Seconds from the server's return to the next media byte; -1 on failure.
double outageOnce(Scene &scene, AppRun &run, int outageSeconds)
{
    // Shared by both sides, so the app and yt-dlp alone go through the same outage. The throttle
    // of 1 MiB/s keeps the download from completing before the server is taken away.
    const qint64 total = scene.media.totalBytes;
    scene.server->setThrottle(1024 * 1024);
    QString error;
    if (!run.start(&error)) {
        say(QStringLiteral("  cannot start: ") + error);
        return -1;
    }
    // The wait also ends when the process dies, which saves sitting out the 180 s; the second
    // isRunning() test then tells that case from a quarter of the media being served.
    if (!pollUntil([&] { return scene.mediaBytes >= total / 4 || !run.isRunning(); }, 180000) || !run.isRunning()) {
        say(QStringLiteral("  no download before the outage"));
        return -1;
    }
    if (!scene.server->setOnline(false)) {
        say(QStringLiteral("  cannot take the server off line"));
        return -1;
    }
    QThread::sleep(outageSeconds);
    // Armed while the server is still off line. Armed after the return, it could miss the first
    // body and report a later one.
    scene.arm();
    if (!scene.server->setOnline(true)) {
        say(QStringLiteral("  cannot bring the server back"));
        return -1;
    }
    // Taken once setOnline has returned, so a quick client may already have been served by now;
    // the result below is held at 0 for that case.
    const qint64 back = nowNs();
    // Where the time goes when the download is restarted: the old yt-dlp's
    // end and the new one's start, seen in /proc every 10 ms or so.
    auto ytDlps = [&scene] {
        QList<qint64> pids;
        for (const ProcessInfo &process : processesMentioning(scene.home()))
            if (process.commandLine().contains(QLatin1String("yt-dlp")))
                pids << process.pid;
        return pids;
    };
    // The downloaders alive at the return. Later samples are compared with this list: a pid
    // missing from it is a new start, and the old ones have ended when none of these is left.
    const QList<qint64> before = ytDlps();
    qint64 oldEnded = 0, newStarted = 0;
    QDeadlineTimer deadline(180000);
    while (scene.firstMediaNs == 0 && !deadline.hasExpired()) {
        const QList<qint64> now = ytDlps();
        // With an empty `before`, none_of is true at once and the old yt-dlp counts as gone at the
        // first sample.
        if (!oldEnded && std::none_of(before.cbegin(), before.cend(), [&](qint64 pid) { return now.contains(pid); }))
            oldEnded = nowNs();
        if (!newStarted && std::any_of(now.cbegin(), now.cend(), [&](qint64 pid) { return !before.contains(pid); }))
            newStarted = nowNs();
        QThread::msleep(10);
    }
    if (scene.firstMediaNs == 0) {
        say(QStringLiteral("  no media byte within 180 s of the return"));
        return -1;
    }
    // Nothing is printed when one yt-dlp lived through the outage. A part that was not seen before
    // the first media byte shows as -1.
    if (oldEnded || newStarted)
        say(QStringLiteral("  after the return: old yt-dlp gone at %1 s, new one started at %2 s")
                .arg(oldEnded ? (oldEnded - back) / 1e9 : -1, 0, 'f', 2)
                .arg(newStarted ? (newStarted - back) / 1e9 : -1, 0, 'f', 2));
    // A body served 3 ms before `back` was read would give -0.003, and callers take a negative
    // figure for a failed run; it becomes 0 instead.
    return std::max<qint64>(0, scene.firstMediaNs - back) / 1e9;
}

// Each run: Burblet in a scene of its own, then yt-dlp alone in a fresh one
// with the command line Burblet gave it. Collects each side's figure (a
// failed run adds none) and prints them; false when a scene cannot be made
// or Burblet ran no download.
struct SideBySide {
    std::vector<double> app, alone;
};
// The callbacks return a figure, or a negative number for a failed run. Callers compare the sizes
// of both lists with `runs` to learn whether runs failed, since a true result does not tell them.
bool sideBySide(int runs, const std::function<double(Scene &)> &withBurblet,
    const std::function<double(Scene &, const QStringList &)> &alone, int decimals, const QString &unit,
    SideBySide &figures)
{
    for (int i = 0; i < runs; ++i) {
        QStringList arguments;
        QString appHome;
        {
            // This scene lives in a block of its own. Its end kills the app's processes and stops
            // its server before yt-dlp alone starts, so the two sides do not compete for the
            // machine. The arguments and the home path are copied out because the scene takes its
            // folder along.
            Scene scene;
            if (const QString problem = scene.setUp(true); !problem.isEmpty()) {
                say(problem);
                return false;
            }
            if (const double figure = withBurblet(scene); figure >= 0)
                figures.app.push_back(figure);
            arguments = scene.downloadCall();
            appHome = scene.home();
        }
        if (arguments.isEmpty()) {
            say(QStringLiteral("  the app ran no download; no command line for yt-dlp alone"));
            return false;
        }
        Scene scene;
        if (const QString problem = scene.setUp(false); !problem.isEmpty()) {
            say(problem);
            return false;
        }
        // The recorded command line holds paths in the first scene's home, which is gone; the
        // output has to land where the second scene looks for it.
        arguments.replaceInStrings(appHome, scene.home());
        if (const double figure = alone(scene, arguments); figure >= 0)
            figures.alone.push_back(figure);
        say(QStringLiteral("  run %1: burblet %2%4, yt-dlp alone %3%4")
                .arg(i + 1)
                .arg(figures.app.empty() ? -1 : figures.app.back(), 0, 'f', decimals)
                .arg(figures.alone.empty() ? -1 : figures.alone.back(), 0, 'f', decimals)
                .arg(unit));
    }
    return true;
}

// Prints both sides' seconds and their row: met when every run of the app
// is within `limit`. 0 when every run of both sides gave a figure.
int secondsRow(const QString &title, const SideBySide &figures, int runs, double limit)
{
    const auto &[app, alone] = figures;
    say(QStringLiteral("  burblet: %1 s; yt-dlp alone: %2 s").arg(list(app, 2), list(alone, 2)));
    const double worst = app.empty() ? -1 : *std::max_element(app.begin(), app.end());
    row(title, QStringLiteral("%1 / %2").arg(median(app), 0, 'f', 2).arg(worst, 0, 'f', 2),
        QString::number(median(alone), 'f', 2), QStringLiteral("<= %1 every run").arg(limit),
        int(app.size()) == runs && worst <= limit);
    return int(app.size()) == runs && int(alone.size()) == runs ? 0 : 1;
}

int network(const QString &burblet, int runs, int outageSeconds)
{
    say(QStringLiteral("network return: the server refuses connections for %1 s, a quarter into the download")
            .arg(outageSeconds));
    SideBySide figures;
    const bool ran = sideBySide(
        runs, [&](Scene &scene) { return outageOnce(scene, scene.burblet(burblet, true), outageSeconds); },
        [&](Scene &scene, const QStringList &arguments) {
            return outageOnce(scene, scene.ytDlp(arguments), outageSeconds);
        },
        2, QStringLiteral(" s"), figures);
    if (!ran)
        return 1;
    return secondsRow(QStringLiteral("network return (%1 s outage) to next media byte, s (median / worst of %2)")
                          .arg(outageSeconds)
                          .arg(runs),
        figures, runs, 2.0);
}

// Seconds from the wake to the next media byte; -1 on failure. The machine
// "sleeps" mid-download: every open connection goes dead (no answer, no
// refusal) for `asleepSeconds`, then the server answers new ones again and
// login1 (a stand-in on `bus`, when there is one) says the machine woke.
double wakeOnce(Scene &scene, AppRun &run, int asleepSeconds, PrivateBus *bus)
{
    const qint64 total = scene.media.totalBytes;
    scene.server->setThrottle(1024 * 1024);
    if (bus)
        run.setVariable(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus->address());
    QString error;
    if (!run.start(&error)) {
        say(QStringLiteral("  cannot start: ") + error);
        return -1;
    }
    if (!pollUntil([&] { return scene.mediaBytes >= total / 4 || !run.isRunning(); }, 180000) || !run.isRunning()) {
        say(QStringLiteral("  no download before the sleep"));
        return -1;
    }
    if (bus)
        bus->prepareForSleep(true);
    scene.server->setSilent(true);
    QThread::sleep(asleepSeconds);
    scene.arm();
    scene.server->setSilent(false);
    const qint64 woke = nowNs();
    if (bus)
        bus->prepareForSleep(false);
    if (!pollUntil([&] { return scene.firstMediaNs != 0; }, 180000)) {
        say(QStringLiteral("  no media byte within 180 s of the wake"));
        return -1;
    }
    return std::max<qint64>(0, scene.firstMediaNs - woke) / 1e9;
}

int wake(const QString &burblet, int runs, int asleepSeconds)
{
    say(QStringLiteral("wake from sleep: every connection dead for %1 s, a quarter into the download")
            .arg(asleepSeconds));
    SideBySide figures;
    const bool ran = sideBySide(
        runs,
        [&](Scene &scene) {
            PrivateBus bus;
            if (!bus.start()) {
                say(QStringLiteral("  no private bus with login1 (dbus-daemon)"));
                return -1.0;
            }
            return wakeOnce(scene, scene.burblet(burblet, true), asleepSeconds, &bus);
        },
        [&](Scene &scene, const QStringList &arguments) {
            return wakeOnce(scene, scene.ytDlp(arguments), asleepSeconds, nullptr);
        },
        2, QStringLiteral(" s"), figures);
    if (!ran)
        return 1;
    return secondsRow(QStringLiteral("wake after %1 s asleep to next media byte, s (median / worst of %2)")
                          .arg(asleepSeconds)
                          .arg(runs),
        figures, runs, 3.0);
}

// ---- a clean download -----------------------------------------------------------

// CPU seconds the process itself has used (its children not counted); -1
// when it cannot be read.
double ownCpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold spaces and brackets, so the split starts after the
    // last ")" and the space behind it. Index 0 is then field 3 of the line, which puts fields 14
    // and 15 at 11 and 12. They count clock ticks: 150 + 50 at 100 ticks a second is 2 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Carries a second figure out of cleanWithBurblet, whose return value is the time alone. It is set
// on success only, so clean() reads it right after a result of 0 or more.
double lastCleanCpu = -1;

// Seconds from the app's start to the job saved as finished with its file.
double cleanWithBurblet(Scene &scene, const QString &burblet)
{
    AppRun &app = scene.burblet(burblet, false);
    QString error;
    // Taken before start(), so the launch of the process is part of the figure, as it is in
    // cleanAlone.
    const qint64 start = nowNs();
    if (!app.start(&error))
        return -1;
    double cpu = -1;
    if (!pollUntil(
            [&] {
                const auto job = scene.saved();
                // Both are required: the saved state shows that the app has recorded the end, the
                // file that there is a result.
                if (job && job->state == JobState::finished && QFile::exists(scene.output())) {
                    // Read while the app is still running, because its /proc entry disappears with
                    // the process. If the app exits early the poll ends too, but cpu stays at -1
                    // and the run counts as failed.
                    cpu = ownCpuSeconds(app.pid());
                    return true;
                }
                return !app.isRunning();
            },
            300000)
        || cpu < 0) {
        say(QStringLiteral("  burblet did not finish"));
        return -1;
    }
    // Taken before SIGTERM, so the time the app needs to shut down is not charged to the download.
    const double seconds = double(nowNs() - start) / 1e9;
    lastCleanCpu = cpu;
    app.sendSignal(SIGTERM);
    app.waitForExit(15000);
    return seconds;
}

double cleanAlone(Scene &scene, const QStringList &arguments)
{
    AppRun &run = scene.ytDlp(arguments);
    QString error;
    const qint64 start = nowNs();
    // An exit code of 0 is not enough; the output must exist where the job expects it. Otherwise
    // the arguments did not fit this scene and the time would mean nothing.
    if (!run.start(&error) || !run.waitForExit(300000) || run.exitCode() != 0 || !QFile::exists(scene.output())) {
        say(QStringLiteral("  yt-dlp alone did not finish: ") + QString(run.stderrText()).right(500));
        return -1;
    }
    return double(nowNs() - start) / 1e9;
}

int clean(const QString &burblet, int runs)
{
    say(QStringLiteral("a clean download at full speed: a job left downloading, the app started to the job "
                       "saved as finished, against yt-dlp alone with the same command line started to its exit"));
    std::vector<double> cpu;
    SideBySide figures;
    const bool ran = sideBySide(
        runs,
        [&](Scene &scene) {
            // The CPU figure is added for successful runs only, which keeps the list in step with
            // the app's times.
            const double seconds = cleanWithBurblet(scene, burblet);
            if (seconds >= 0)
                cpu.push_back(lastCleanCpu);
            return seconds;
        },
        cleanAlone, 2, QStringLiteral(" s"), figures);
    if (!ran)
        return 1;
    const auto &[app, alone] = figures;
    // A difference of two medians, not the median of differences: 6.40 s against 6.10 s adds 0.30
    // s and meets the target of 0.5.
    const double added = median(app) - median(alone);
    say(QStringLiteral("  burblet: %1 s; yt-dlp alone: %2 s; burblet's own CPU: %3 s")
            .arg(list(app, 2), list(alone, 2), list(cpu, 2)));
    row(QStringLiteral("clean download, start to finished: time added, s (median of %1)").arg(runs),
        QString::number(added, 'f', 2), QString::number(median(alone), 'f', 2) + QStringLiteral(" (yt-dlp alone)"),
        QStringLiteral("<= 0.5"), int(app.size()) == runs && added <= 0.5);
    // For information: there is no target, so the row is marked as met whatever the figure.
    row(QStringLiteral("clean download: Burblet's own CPU, children excluded, s (median of %1)").arg(runs),
        QString::number(median(cpu), 'f', 2), QStringLiteral("-"), QStringLiteral("-"), true);
    return int(app.size()) == runs && int(alone.size()) == runs ? 0 : 1;
}

// ---- resume cost --------------------------------------------------------------

// Stops (s) and kills (k) in this order, each after another share of the media.
QString interruptions = QStringLiteral("sksks");

// Returns the bytes served over the size of the media. 1.000 means that nothing was fetched twice,
// 1.050 that a twentieth of the size was served again after the interruptions.
double resumeWithBurblet(Scene &scene, const QString &burblet)
{
    const qint64 total = scene.media.totalBytes;
    scene.server->setThrottle(1024 * 1024);
    QString error;
    const int count = int(interruptions.size());
    for (int k = 0; k < count; ++k) {
        AppRun &app = scene.burblet(burblet, false);
        if (!app.start(&error))
            return -1;
        // Marks divide the media evenly: five interruptions of 60 MB come at 10, 20, 30, 40 and 50
        // MB. They are compared with bytes served since the scene began, repeats included, so a
        // costly resume reaches the next mark with less of the file done.
        const qint64 mark = (k + 1) * total / (count + 1);
        if (!pollUntil([&] { return scene.server->bodyBytesServed() >= mark || !app.isRunning(); }, 180000)
            || !app.isRunning()) {
            say(QStringLiteral("  burblet did not get to %1 bytes").arg(mark));
            return -1;
        }
        // Any letter other than s is treated as a kill.
        if (interruptions.at(k) == u's') {
            // A stop as the session's end makes it: the next start resumes.
            app.sendSignal(SIGTERM);
            if (!app.waitForExit(15000))
                return -1;
        } else {
            // SIGKILL gives the app no chance to save its state or end its child, so the next
            // start depends on what was already on disk.
            app.sendSignal(SIGKILL);
            app.waitForExit(10000);
        }
        // The next start must not overlap with a downloader left behind, or its bytes would be
        // counted as the cost of resuming.
        if (!scene.noDownloaderLeft(15000))
            return -1;
    }
    scene.server->setThrottle(0);
    AppRun &last = scene.burblet(burblet, false);
    if (!last.start(&error))
        return -1;
    // The poll also ends when the app exits, so the test for the output file decides whether the
    // download was completed.
    if (!pollUntil(
            [&] {
                const auto job = scene.saved();
                return (job && job->state == JobState::finished) || !last.isRunning();
            },
            300000)
        || !QFile::exists(scene.output())) {
        say(QStringLiteral("  burblet did not finish"));
        return -1;
    }
    last.sendSignal(SIGTERM);
    last.waitForExit(15000);
    return double(scene.server->bodyBytesServed()) / double(total);
}

// Uses the same marks and throttle as resumeWithBurblet, so the two ratios can be compared.
// Repeated runs get the same arguments; what was already fetched is known only from the files left
// in the folder.
double resumeAlone(Scene &scene, const QStringList &arguments)
{
    const qint64 total = scene.media.totalBytes;
    scene.server->setThrottle(1024 * 1024);
    QString error;
    const int count = int(interruptions.size());
    for (int k = 0; k < count; ++k) {
        AppRun &run = scene.ytDlp(arguments);
        if (!run.start(&error))
            return -1;
        const qint64 mark = (k + 1) * total / (count + 1);
        if (!pollUntil([&] { return scene.server->bodyBytesServed() >= mark || !run.isRunning(); }, 180000)
            || !run.isRunning()) {
            say(QStringLiteral("  yt-dlp did not get to %1 bytes").arg(mark));
            return -1;
        }
        if (interruptions.at(k) == u's') {
            run.sendSignal(SIGINT); // Ctrl-C
            if (!run.waitForExit(15000))
                return -1;
        } else {
            run.kill();
        }
        if (!scene.noDownloaderLeft(15000))
            return -1;
    }
    scene.server->setThrottle(0);
    AppRun &last = scene.ytDlp(arguments);
    // Here the process ends by itself, so its exit code and the output file tell success, where
    // the app's side has to poll the saved state.
    if (!last.start(&error) || !last.waitForExit(300000) || last.exitCode() != 0 || !QFile::exists(scene.output())) {
        say(QStringLiteral("  yt-dlp alone did not finish: ") + QString(last.stderrText()).right(500));
        return -1;
    }
    return double(scene.server->bodyBytesServed()) / double(total);
}

// The "sksks" plan has five interruptions, so the text says that one comes after each 6th of the
// media.
int resume(const QString &burblet, int runs)
{
    say(QStringLiteral("resume cost: interrupted %1 (s: stop, k: kill), one after each %2th of the media; Burblet "
                       "stopped with SIGTERM and started again, yt-dlp alone with SIGINT and run again; server at "
                       "1 MiB/s")
            .arg(interruptions)
            .arg(interruptions.size() + 1));
    SideBySide figures;
    const bool ran = sideBySide(
        runs, [&](Scene &scene) { return resumeWithBurblet(scene, burblet); }, resumeAlone, 3, QString(), figures);
    if (!ran)
        return 1;
    const auto &[app, alone] = figures;
    const double m = median(app);
    // A failed run makes the row "NOT met" even when the median of the remaining ones is within
    // the limit.
    row(QStringLiteral("resume cost after %1, bytes served / media size (median of %2)").arg(interruptions).arg(runs),
        QString::number(m, 'f', 3), QString::number(median(alone), 'f', 3), QStringLiteral("<= 1.05"),
        int(app.size()) == runs && m <= 1.05);
    return int(app.size()) == runs && int(alone.size()) == runs ? 0 : 1;
}

// ---- output flood -------------------------------------------------------------

int emitLines(qint64 count)
{
    // Whole blocks to the pipe, as a busy yt-dlp would fill it.
    static char buffer[1 << 16];
    // Must come before the first output. The buffer is static because stdout goes on using it
    // after this function has returned, up to the flush at exit.
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (qint64 i = 0; i < count; ++i) {
        const double percent = 100.0 * double(i) / double(count);
        std::printf("[download] %5.1f%% of ~ 512.00MiB at   12.34MiB/s ETA 00:%02d (frag %lld/2000)\n", percent,
            int(59 - (i * 60 / count)), static_cast<long long>(i * 2000 / count));
    }
    std::fflush(stdout);
    return 0;
}

// Times of every write of `file` in `folder` (atomic renames included), on a thread.
class FileWrites {
public:
    // Watches the folder and not the file, because a rename puts a new file in place of the one a
    // watch would be tied to. The watch exists before the thread starts, so writes made after
    // construction are queued even if the thread is slow to run. Without inotify the thread ends
    // at once and times() stays empty.
    FileWrites(const QString &folder, const QString &file) : m_name(file.toUtf8())
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
        m_thread = std::thread([this] { watch(); });
    }
    ~FileWrites()
    {
        // Flag, join, then close: the descriptor must stay open while the thread may be polling
        // it. The 20 ms poll timeout bounds how long the join waits for an idle thread.
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Returns a copy under the lock, so callers can use it while the thread keeps adding.
    std::vector<qint64> times() const
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    void watch()
    {
        // The kernel writes whole event structures into this buffer, which therefore needs their
        // alignment.
        alignas(inotify_event) char buffer[8192];
        while (!m_stop && m_fd >= 0) {
            pollfd pfd{m_fd, POLLIN, 0};
            // Covers both the timeout and an error; either way the stop flag is looked at again.
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            // One read can return several events of different length. A failed read gives -1 and
            // skips the loop.
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // A temporary file written under another name does not match, so a save by rename
                // is counted once, when it arrives under the final name.
                if (event->len > 0 && QByteArray(event->name) == m_name) {
                    std::lock_guard lock(m_mutex);
                    // This is the moment the event was read, slightly after the write itself; the
                    // row for the gaps in flood() allows for that.
                    m_times.push_back(nowNs());
                }
                // The name that follows the header is padded, and len includes the padding, so the
                // step must use len and not the length of the text.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    QByteArray m_name;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<qint64> m_times;
    std::thread m_thread;
};

int flood(qint64 count)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList emitArgs{QStringLiteral("emit"), QString::number(count)};
    say(QStringLiteral("output flood: a child prints %1 yt-dlp progress lines as fast as it can").arg(count));

    // The child alone, into /dev/null: the ceiling.
    QElapsedTimer clock;
    {
        QProcess child;
        child.setStandardOutputFile(QProcess::nullDevice());
        clock.start();
        child.start(self, emitArgs);
        child.waitForFinished(120000);
    }
    const double aloneSeconds = clock.nsecsElapsed() / 1e9;

    // Through the runner alone.
    qint64 lines = 0;
    double runnerSeconds = -1;
    {
        QEventLoop loop;
        ProcessRunner runner;
        clock.start();
        const auto started = runner.start(
            self, emitArgs, QProcessEnvironment::systemEnvironment(), [&lines](const QString &) { ++lines; },
            [&](const burb::ProcessRunner::Exit &) {
                runnerSeconds = clock.nsecsElapsed() / 1e9;
                loop.quit();
            });
        if (!started.launched())
            return 1;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (lines != count || runnerSeconds <= 0) {
        say(QStringLiteral("  the runner delivered %1 of %2 lines").arg(lines).arg(count));
        return 1;
    }

    // Through the controller: a stand-in yt-dlp floods, then leaves the file.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString bin = home + QStringLiteral("/.local/bin");
    const QString folder = dir.filePath(QStringLiteral("Видео"));
    const QString stateFolder = dir.filePath(QStringLiteral("state/BurbletMaravel"));
    QDir().mkpath(bin);
    QDir().mkpath(folder);
    QDir().mkpath(stateFolder);
    DownloadJob job;
    job.id = QUuid::createUuid();
    job.url = QStringLiteral("https://www.youtube.com/watch?v=burbFlood01");
    job.videoID = QStringLiteral("burbFlood01");
    job.title = QStringLiteral("Поток");
    job.folderPath = folder;
    job.outputBase = QStringLiteral("flood [burbFlood01]");
    job.cookiesBrowser = QStringLiteral("none");
    job.setStatus(JobStatus(JobStatus::Kind::waiting));
    const QString statePath = stateFolder + QStringLiteral("/state.json");
    auto script = [](const QString &path, const QString &body) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    };
    script(bin + QStringLiteral("/yt-dlp"),
        QStringLiteral("if [ \"$1\" = --version ]; then echo %1; exit 0; fi\n%2 emit %3\necho video > %4\n")
            .arg(YtDlpVersion::firstSupportedText(), quoted(self))
            .arg(count)
            .arg(quoted(folder + QLatin1Char('/') + job.outputBase + QStringLiteral(".mkv"))));
    script(bin + QStringLiteral("/ffmpeg"), QStringLiteral("exit 0\n"));
    script(bin + QStringLiteral("/deno"), QStringLiteral("exit 0\n"));

    RealScheduler scheduler;
    BurbDependencies deps;
    deps.scheduler = &scheduler;
    deps.statePath = statePath;
    deps.defaultFolder = folder;
    const ToolPaths::Context context{home, ToolPaths::bins(), QProcessEnvironment::systemEnvironment()};
    deps.toolContext = [context] { return context; };
    deps.childGroupPath = dir.filePath(QStringLiteral("run/download-group"));
    deps.chooseFolder = [](const QString &) { return std::optional<QString>(); };
    deps.openFolder = [](const QString &) {};
    double controllerSeconds = -1;
    std::vector<qint64> writes;
    std::vector<double> lateness; // ms past each 5 ms tick of the window's event loop
    qint64 began = 0, completed = 0;
    // The same flood again, now with the window showing every line.
    auto floodOnce = [&](bool withWindow) {
        if (!StateStore::save(PersistedData{{job}, folder, QStringLiteral("none")}, statePath).ok())
            return false;
        QFile::remove(folder + QLatin1Char('/') + job.outputBase + QStringLiteral(".mkv"));
        controllerSeconds = -1;
        BurbViewModel vm(deps);
        std::unique_ptr<BurbWindow> window;
        if (withWindow) {
            window = std::make_unique<BurbWindow>(&vm, &scheduler);
            window->show();
            QEventLoop settle;
            QTimer::singleShot(300, &settle, &QEventLoop::quit);
            settle.exec();
        }
        FileWrites watch(stateFolder, QStringLiteral("state.json"));
        QEventLoop loop;
        QObject::connect(&vm, &BurbViewModel::jobCompleted, &loop, [&] {
            controllerSeconds = clock.nsecsElapsed() / 1e9;
            completed = nowNs();
            loop.quit();
        });
        QObject::connect(&vm, &BurbViewModel::isBusyChanged, &loop, [&] {
            if (!vm.isBusy())
                loop.quit();
        });
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceTick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            lateness.push_back(std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - 5.0));
            sinceTick.start();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        began = nowNs();
        clock.start();
        sinceTick.start();
        if (withWindow)
            tick.start(5);
        vm.resume(job.id);
        loop.exec();
        tick.stop();
        vm.shutdown();
        QThread::msleep(100); // the last write's event
        writes = watch.times();
        return controllerSeconds > 0;
    };
    floodOnce(false);
    if (controllerSeconds <= 0) {
        const auto left = StateStore::load(statePath);
        say(QStringLiteral("  the controller did not finish the flooded download: ")
            + (left && !left->jobs.isEmpty()
                    ? rawValue(left->jobs.first().state) + QStringLiteral(", ") + left->jobs.first().status.raw()
                    : QStringLiteral("no state")));
        return 1;
    }
    // The writes at the attempt's start and at the finish are not the
    // flood's, nor the one at shutdown after it.
    QStringList at;
    std::vector<qint64> progressWrites;
    for (qint64 time : writes) {
        at << QString::number((time - began) / 1e9, 'f', 2);
        if (time <= completed)
            progressWrites.push_back(time);
    }
    if (progressWrites.size() < 2) {
        say(QStringLiteral("  the state file was not written at the attempt's start and finish"));
        return 1;
    }
    progressWrites.erase(progressWrites.begin());
    progressWrites.pop_back();
    double shortestGap = 1e9;
    for (size_t i = 1; i < progressWrites.size(); ++i)
        shortestGap = std::min(shortestGap, (progressWrites[i] - progressWrites[i - 1]) / 1e9);
    const int floodWrites = int(progressWrites.size());
    const double allowed = 1 + controllerSeconds / 5.0;

    const double childRate = count / aloneSeconds, runnerRate = count / runnerSeconds,
                 controllerRate = count / controllerSeconds;
    say(QStringLiteral("  child alone into /dev/null: %1 lines/s; through ProcessRunner: %2 lines/s (%3 s); "
                       "through the controller: %4 lines/s (%5 s)")
            .arg(childRate, 0, 'f', 0)
            .arg(runnerRate, 0, 'f', 0)
            .arg(runnerSeconds, 0, 'f', 2)
            .arg(controllerRate, 0, 'f', 0)
            .arg(controllerSeconds, 0, 'f', 2));
    say(QStringLiteral("  state file written at (s from the resume): %1").arg(at.join(QStringLiteral(" "))));
    row(QStringLiteral("output flood through ProcessRunner, lines/s"), QString::number(runnerRate, 'f', 0),
        QStringLiteral("child alone %1").arg(childRate, 0, 'f', 0), QStringLiteral(">= 300000"), runnerRate >= 300000);
    row(QStringLiteral("output flood through the controller, lines/s"), QString::number(controllerRate, 'f', 0),
        QStringLiteral("child alone %1").arg(childRate, 0, 'f', 0), QStringLiteral(">= 300000"),
        controllerRate >= 300000);
    row(QStringLiteral("state file writes during the flood (%1 s)").arg(controllerSeconds, 0, 'f', 1),
        QStringLiteral("%1 (shortest gap %2)")
            .arg(floodWrites)
            .arg(floodWrites >= 2 ? QString::number(shortestGap, 'f', 2) + QStringLiteral(" s") : QStringLiteral("-")),
        QStringLiteral("-"), QStringLiteral("<= 1 per 5 s"),
        // The times come from a watching thread: a few ms of slack.
        floodWrites <= int(allowed) && (floodWrites < 2 || shortestGap >= 4.95));

    if (!floodOnce(true)) {
        say(QStringLiteral("  with the window, the controller did not finish the flooded download"));
        return 1;
    }
    std::sort(lateness.begin(), lateness.end());
    const auto quantile = [&lateness](double q) {
        return lateness.empty() ? -1.0
                                : lateness.at(std::min(lateness.size() - 1, size_t(q * double(lateness.size()))));
    };
    const double windowRate = count / controllerSeconds, p99 = quantile(0.99);
    say(QStringLiteral("  with the window showing: %1 lines/s (%2 s); event-loop delay over %3 ticks of 5 ms: "
                       "median %4 ms, 99th percentile %5 ms, longest %6 ms")
            .arg(windowRate, 0, 'f', 0)
            .arg(controllerSeconds, 0, 'f', 2)
            .arg(lateness.size())
            .arg(quantile(0.5), 0, 'f', 1)
            .arg(p99, 0, 'f', 1)
            .arg(lateness.empty() ? -1.0 : lateness.back(), 0, 'f', 1));
    row(QStringLiteral("output flood with the window showing, lines/s"), QString::number(windowRate, 'f', 0),
        QStringLiteral("child alone %1").arg(childRate, 0, 'f', 0), QStringLiteral(">= 300000"), windowRate >= 300000);
    row(QStringLiteral("window's event-loop delay during the flood, ms (99th percentile)"),
        QString::number(p99, 'f', 1), QStringLiteral("-"), QStringLiteral("<= 50"), !lateness.empty() && p99 <= 50.0);
    return 0;
}

// ---- restart to resume --------------------------------------------------------

int restart(const QString &burblet, int runs)
{
    say(QStringLiteral("restart to resume: from the app's start (a job left downloading) to the resumed yt-dlp"));
    std::vector<double> started, firstByte;
    for (int i = 0; i < runs; ++i) {
        Scene scene;
        if (const QString problem = scene.setUp(true); !problem.isEmpty()) {
            say(problem);
            return 1;
        }
        AppRun &app = scene.burblet(burblet, false);
        // Armed before the app starts, so the first media body served to it is the one that is
        // timed.
        scene.arm();
        QString error;
        const qint64 begin = nowNs();
        if (!app.start(&error))
            return 1;
        // The stand-in notes its call before it becomes yt-dlp.
        if (!pollUntil([&] { return !scene.downloadCall().isEmpty(); }, 60000))
            return 1;
        // Both figures run from the same `begin`, so the second contains the first; their
        // difference is what yt-dlp needs to reach the media.
        started.push_back((nowNs() - begin) / 1e9);
        if (!pollUntil([&] { return scene.firstMediaNs != 0; }, 60000))
            return 1;
        firstByte.push_back((scene.firstMediaNs - begin) / 1e9);
    }
    say(QStringLiteral("  yt-dlp started after: %1 s; first media byte after: %2 s")
            .arg(list(started, 3), list(firstByte, 3)));
    // A run that fails ends this part with 1 before the table row, so the median covers the full
    // number of runs.
    const double m = median(started);
    row(QStringLiteral("restart to resumed yt-dlp running, s (median of %1)").arg(runs), QString::number(m, 'f', 3),
        QStringLiteral("first media byte %1").arg(median(firstByte), 0, 'f', 3), QStringLiteral("<= 1"), m <= 1.0);
    return 0;
}

// ---- start to first paint with 10,000 jobs -------------------------------------

struct Painted {
    // Both stay at -1 when the child did not report them.
    double ms = -1;
    double rssKb = -1; // 2 s after the first paint
};

Painted paintOnce(const QString &program, const QString &stateFile)
{
    QTemporaryDir home;
    if (!stateFile.isEmpty()) {
        // With XDG_DATA_HOME removed below, the data folder falls back to .local/share in the new
        // HOME, which is where this copy goes. An empty stateFile leaves the home without a
        // history.
        const QString target = home.filePath(QStringLiteral(".local/share/BurbletMaravel/state.json"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(stateFile, target);
    }
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    // The runtime folder has to belong to the user alone, mode 0700; Qt complains about other
    // permissions.
    QFile::setPermissions(
        home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // Inherited values would point past the temporary home to the user's real data.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // 0 idle seconds makes the child skip its CPU measurement and quit after the memory line.
    child.start(program, {QStringLiteral("--idle-seconds"), QStringLiteral("0")});
    Painted painted;
    // Ends with the memory line, after 60 s without output, or when the child exits. The paint
    // time is taken as its line is read here, so it covers the start of the process as well.
    while (painted.rssKb < 0 && child.waitForReadyRead(60000)) {
        // An incomplete line stays in the buffer until the rest arrives; read now, it would match
        // neither keyword.
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "painted")
                painted.ms = clock.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                painted.rssKb = line.mid(4).toDouble();
        }
    }
    // Covers a child that hangs or is still closing, so it cannot overlap with the next start.
    child.kill();
    child.waitForFinished(10000);
    return painted;
}

int paint(const QString &program, int runs)
{
    // Two histories of 10,000 jobs: long messages on every job (the heavy
    // case), and the messages the app itself leaves.
    QTemporaryDir dir;
    QString files[2];
    qint64 sizes[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
        PersistedData data = burbbench::makeJobs(10000, h == 0 ? burbbench::Messages::long_ : burbbench::Messages::app);
        // None active: the start must not resume a download of its own.
        for (DownloadJob &job : data.jobs)
            if (job.state == JobState::downloading || job.state == JobState::retrying)
                job.state = JobState::paused;
        files[h] = dir.filePath(QStringLiteral("state%1.json").arg(h));
        if (!StateStore::save(data, files[h]).ok())
            return 1;
        sizes[h] = QFileInfo(files[h]).size();
    }
    // These three results are thrown away; they bring the program and both state files into the
    // file cache, so the first measured run is no slower than the rest.
    paintOnce(program, {});
    paintOnce(program, files[0]); // warm the file cache
    paintOnce(program, files[1]);
    std::vector<double> empty, full, emptyRss, fullRss, appRss;
    // The three cases alternate within a run, so a change in the machine's load touches all of
    // them and not one case alone.
    for (int i = 0; i < runs; ++i) {
        const Painted none = paintOnce(program, {});
        const Painted many = paintOnce(program, files[0]);
        const Painted own = paintOnce(program, files[1]);
        empty.push_back(none.ms);
        full.push_back(many.ms);
        emptyRss.push_back(none.rssKb / 1024);
        fullRss.push_back(many.rssKb / 1024);
        appRss.push_back(own.rssKb / 1024);
    }
    const double mb[2] = {sizes[0] / 1e6, sizes[1] / 1e6};
    say(QStringLiteral("start to first paint: no jobs %1 ms; 10,000 jobs %2 ms").arg(list(empty, 0), list(full, 0)));
    say(QStringLiteral("resident memory 2 s after it: no jobs %1 MiB; 10,000 jobs with long messages (%2 MB file) "
                       "%3 MiB; with the app's own messages (%4 MB file) %5 MiB")
            .arg(list(emptyRss, 1))
            .arg(mb[0], 0, 'f', 1)
            .arg(list(fullRss, 1))
            .arg(mb[1], 0, 'f', 1)
            .arg(list(appRss, 1)));
    // With 200 ms for an empty history, 10,000 jobs may take up to 230 ms.
    const double e = median(empty), f = median(full);
    row(QStringLiteral("start to first paint with 10,000 jobs, ms (median of %1)").arg(runs),
        QString::number(f, 'f', 0), QStringLiteral("no jobs %1 (x%2)").arg(e, 0, 'f', 0).arg(f / e, 0, 'f', 2),
        QStringLiteral("<= 1.15 x no jobs"), e > 0 && f > 0 && f <= 1.15 * e);
    const double er = median(emptyRss);
    const double rss[2] = {median(fullRss), median(appRss)};
    // The memory is in MiB but the limit is 10 million bytes, about 9.54 MiB: a growth of 9.5 MiB
    // passes and 9.6 MiB does not.
    for (int h = 0; h < 2; ++h)
        row(QStringLiteral("resident memory with 10,000 jobs, %1 (%2 MB file), MiB (median of %3)")
                .arg(h == 0 ? QStringLiteral("long messages") : QStringLiteral("the app's own messages"))
                .arg(mb[h], 0, 'f', 1)
                .arg(runs),
            QString::number(rss[h], 'f', 1),
            QStringLiteral("no jobs %1 (+%2)").arg(er, 0, 'f', 1).arg(rss[h] - er, 0, 'f', 1),
            QStringLiteral("<= +10 MB"), er > 0 && rss[h] > 0 && (rss[h] - er) * 1024 * 1024 <= 10e6);
    // Says whether the medians are real measurements; missed targets show in the rows only.
    return e > 0 && f > 0 && er > 0 && rss[0] > 0 && rss[1] > 0 ? 0 : 1;
}

// ---- what a long history costs while downloading ---------------------------------

// Bytes the process has handed to write() so far (its threads included, its
// children not); -1 when it cannot be read.
qint64 writtenBytes(pid_t pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // wchar counts bytes passed to write calls, whether or not they have reached the disk, so
    // caching does not hide a save.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct Written {
    // Stays at -1 when the run failed, and writes() stops at that.
    double megabytesPerMinute = -1;
    int saves = 0;
    qint64 fileBytes = 0;
};

// A job downloads (a stand-in yt-dlp prints a progress line every 0.1 s)
// beside 10,000 finished ones; what the app writes over `seconds` of it,
// from 5 s after yt-dlp started.
Written writesOnce(const QString &burblet, int seconds)
{
    QTemporaryDir home;
    const QString bin = home.filePath(QStringLiteral(".local/bin"));
    const QString folder = home.filePath(QStringLiteral("Видео"));
    QDir().mkpath(bin);
    QDir().mkpath(folder);
    const QString started = home.filePath(QStringLiteral("started"));
    auto script = [&bin](const QString &name, const QString &body) {
        QFile file(bin + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body.toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Ten lines a second for a minute longer than the measurement, which covers the 5 s lead: for
    // 60 s that is 1200 lines, so the output cannot run dry while bytes are counted.
    const int lines = (seconds + 60) * 10;
    // The shell has whole numbers only, so the percentage is put together from quotient and
    // remainder: i = 123 prints 12.3%.
    script(QStringLiteral("yt-dlp"),
        QStringLiteral("if [ \"$1\" = --version ]; then echo %1; exit 0; fi\n"
                       "touch '%2'\ni=0\nwhile [ $i -lt %3 ]; do\n"
                       "  echo \"[download]  $((i / 10)).$((i % 10))% of 100.00MiB at 1.00MiB/s ETA 01:00\"\n"
                       "  i=$((i + 1)); sleep 0.1\ndone\n")
            .arg(YtDlpVersion::firstSupportedText(), started)
            .arg(lines));
    script(QStringLiteral("ffmpeg"), QStringLiteral("exit 0\n"));
    script(QStringLiteral("deno"), QStringLiteral("exit 0\n"));

    PersistedData data = burbbench::makeJobs(10000);
    for (DownloadJob &job : data.jobs) {
        // With the whole history finished, the job appended below is the only one the app can
        // resume.
        job.state = JobState::finished;
        job.progress = 1.0;
    }
    // A copy of the last job with an id of its own, so the two entries stay distinct, and a folder
    // that exists in this home.
    DownloadJob running = data.jobs.last();
    running.id = QUuid::createUuid();
    running.state = JobState::downloading;
    running.progress = 0;
    running.folderPath = folder;
    running.outputBase = QStringLiteral("writes [burbWrites1]");
    data.jobs.append(running);
    data.folder = folder;
    const QString statePath = AppRun::statePath(home.path());
    QDir().mkpath(QFileInfo(statePath).absolutePath());
    Written result;
    if (!StateStore::save(data, statePath).ok())
        return result;

    AppRun app(burblet, home.path());
    QString error;
    if (!app.start(&error) || !pollUntil([&] { return QFile::exists(started); }, 60000)) {
        say(QStringLiteral("  the download did not start: ") + error);
        return result;
    }
    // Leaves out the reading of the history and the saves around the start, so the figure shows
    // steady downloading.
    QThread::sleep(5);
    FileWrites watch(QFileInfo(statePath).absolutePath(), QFileInfo(statePath).fileName());
    // A counter since the process began; the difference between two readings belongs to the
    // measured span.
    const qint64 before = writtenBytes(app.pid());
    QThread::sleep(seconds);
    const qint64 after = writtenBytes(app.pid());
    result.saves = int(watch.times().size());
    result.fileBytes = QFileInfo(statePath).size();
    // A run counts only if both readings worked and the app is still alive. 1.5 million bytes in
    // 30 s become 3.0 MB a minute.
    if (before >= 0 && after >= before && app.isRunning())
        result.megabytesPerMinute = double(after - before) / 1e6 * 60.0 / seconds;
    // Sent after the readings, so the save at shutdown is not part of them.
    app.sendSignal(SIGTERM);
    app.waitForExit(30000);
    return result;
}

int writes(const QString &burblet, int runs, int seconds)
{
    say(QStringLiteral("a download beside 10,000 jobs in the history: bytes the app writes per minute, "
                       "measured over %1 s of progress lines")
            .arg(seconds));
    std::vector<double> perMinute, saves;
    qint64 fileBytes = 0;
    for (int i = 0; i < runs; ++i) {
        const Written w = writesOnce(burblet, seconds);
        // One failed run ends this part without a table row, so a median over fewer runs is not
        // printed.
        if (w.megabytesPerMinute < 0)
            return 1;
        perMinute.push_back(w.megabytesPerMinute);
        saves.push_back(w.saves);
        fileBytes = w.fileBytes;
    }
    say(QStringLiteral("  state file %1 MB; written per minute: %2 MB; state file saves in the %3 s: %4")
            .arg(double(fileBytes) / 1e6, 0, 'f', 1)
            .arg(list(perMinute, 2))
            .arg(seconds)
            .arg(list(saves, 0)));
    // The target is judged by the median, while the number of saves is printed beside it to show
    // whether many small or few large writes make up the figure.
    const double m = median(perMinute);
    row(QStringLiteral("written per minute of downloading with 10,000 jobs, MB (median of %1)").arg(runs),
        QString::number(m, 'f', 2), QStringLiteral("state file %1 MB").arg(double(fileBytes) / 1e6, 0, 'f', 1),
        QStringLiteral("<= 5"), m <= 5.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Only the flood shows a window; the others have no use for a display.
    const bool window = argc > 1 && std::strcmp(argv[1], "flood") == 0;
    if (window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app
        = window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    const QString mode = args.value(1);
    auto number = [&](int at, int fallback) { return args.size() > at ? std::max(1, args.at(at).toInt()) : fallback; };
    if (mode == u"emit")
        return emitLines(args.value(2).toLongLong());
    if (mode == u"wake")
        return wake(args.value(2), number(3, 5), number(4, 30));
    if (mode == u"network")
        return network(args.value(2), number(3, 5), number(4, 30));
    if (mode == u"resume") {
        if (args.size() > 4)
            interruptions = args.at(4);
        return resume(args.value(2), number(3, 3));
    }
    if (mode == u"flood")
        return flood(number(2, 1000000));
    if (mode == u"restart")
        return restart(args.value(2), number(3, 5));
    if (mode == u"paint")
        return paint(args.value(2), number(3, 7));
    if (mode == u"writes")
        return writes(args.value(2), number(3, 3), number(4, 60));
    if (mode == u"clean")
        return clean(args.value(2), number(3, 5));
    std::fprintf(stderr,
        "usage: burb_bench_promise network <burblet> [runs] [outage seconds] | "
        "resume <burblet> [runs] [plan] | restart <burblet> [runs] | flood [lines] | "
        "paint <window program> [runs] | clean <burblet> [runs] | writes <burblet> [runs] [seconds]\n");
    return 2;
}
