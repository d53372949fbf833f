// Starts Burblet's window and a minimal Qt Widgets window several times each
// and prints: time from start to the first painted window, resident memory
// of the idle window, the CPU the idle window uses while the gauge
// animates, and its CPU once hidden or minimised.
//   burb_bench_window <folder holding the two programs> [runs] [jobs [queued]]
// With `jobs`, Burblet starts over a state file of that many (none running),
// the last `queued` of them waiting in the queue. BURB_BENCH_START_ONLY=1
// measures the start and memory only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchJobs.h"
#include "model/StateStore.h"

namespace {

// The defaults mark what a run did not report: -1 for a measurement, 0 for the frame interval.
// main turns such values into a failing exit code.
struct Result {
    double startupMs = -1;
    long rssKb = -1;
    double cpuPercent = -1;
    int frameMs = 0; // the idle gauge's frame interval, from Burblet's window
};

// Starts the program once and collects the lines it prints on standard output until it ends. The
// caller's temporary folder stands in for the user's home, so state written there is shared by the
// runs and apart from the real one.
Result runOnce(const QString &program, const QTemporaryDir &home, int idleSeconds, const QStringList &extra = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // A platform chosen by the caller is kept, so the same benchmark can also run on a real
    // display.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    Result result;
    QElapsedTimer clock;
    clock.start();
    child.start(program, QStringList{QStringLiteral("--idle-seconds"), QString::number(idleSeconds)} + extra);
    // Lines still buffered after the child has ended are read too, hence the second condition. The
    // 60 s limit applies to each wait, which leaves room for an idle stretch of 20 s without
    // output.
    while (child.state() != QProcess::NotRunning || child.canReadLine()) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            break;
        while (child.canReadLine()) {
            // trimmed() drops the line end, without which the comparison with "painted" would
            // fail.
            const QByteArray line = child.readLine().trimmed();
            if (line == "painted")
                result.startupMs = clock.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                result.rssKb = line.mid(4).toLong();
            else if (line.startsWith("cpu "))
                result.cpuPercent = line.mid(4).toDouble();
            else if (line.startsWith("frame-ms "))
                result.frameMs = line.mid(9).toInt();
        }
    }
    child.waitForFinished(60000);
    return result;
}

// Takes its own copy, so sorting leaves the caller's list in run order. Seven values give index 3,
// the middle one; an even count gives the upper of the two middle values, and an empty list gives
// -1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const QString burblet = folder + QStringLiteral("/burb_bench_burblet_window");
    const QString minimal = folder + QStringLiteral("/burb_bench_minimal_window");
    QTemporaryDir home;
    const int jobs = argc > 3 ? std::max(0, atoi(argv[3])) : 0;
    const int queued = argc > 4 ? std::max(0, atoi(argv[4])) : 0;
    if (jobs > 0) {
        burb::PersistedData data = burbbench::makeJobs(jobs);
        for (burb::DownloadJob &job : data.jobs) {
            if (job.state == burb::JobState::downloading || job.state == burb::JobState::retrying)
                job.state = burb::JobState::paused;
        }
        burbbench::lineUp(data, queued);
        // Where the child, with XDG_DATA_HOME below, looks for it.
        const QString state = home.filePath(QStringLiteral("data/BurbletMaravel/state.json"));
        if (!burb::StateStore::save(data, state)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(state));
            return 1;
        }
        std::printf("state file: %d jobs, %d queued\n", jobs, queued);
    }

    // One unmeasured start of each warms the file cache.
    const int frameMs = runOnce(burblet, home, 0).frameMs;
    runOnce(minimal, home, 0);

    QList<double> burbletStart, minimalStart, burbletRss, minimalRss;
    for (int i = 0; i < runs; ++i) {
        const Result b = runOnce(burblet, home, 0);
        const Result m = runOnce(minimal, home, 0);
        burbletStart << b.startupMs;
        minimalStart << m.startupMs;
        burbletRss << double(b.rssKb);
        minimalRss << double(m.rssKb);
    }
    const double bs = median(burbletStart), ms = median(minimalStart);
    const double br = median(burbletRss), mr = median(minimalRss);
    std::printf("start to first paint (median of %d): burblet %.1f ms, minimal %.1f ms, ratio %.2f (target <= 1.5)\n",
        runs, bs, ms, bs / ms);
    std::printf(
        "resident memory when idle (median of %d): burblet %.0f kB, minimal %.0f kB, ratio %.2f (target <= 2)\n", runs,
        br, mr, br / mr);

    // The start alone, for comparing state files quickly.
    if (qEnvironmentVariableIsSet("BURB_BENCH_START_ONLY"))
        return bs > 0 && ms > 0 && br > 0 && mr > 0 ? 0 : 1;

    // Taken in turns, so that the machine's load falls on all three alike.
    // Long enough that one run's scheduling noise is small beside 0.5 %.
    const int idle = 20, cpuRuns = 5;
    QList<double> cpu, cpuMinimal, cpuAnimated;
    for (int i = 0; i < cpuRuns; ++i) {
        cpu << runOnce(burblet, home, idle).cpuPercent;
        cpuMinimal << runOnce(minimal, home, idle).cpuPercent;
        cpuAnimated << runOnce(minimal, home, idle, {QStringLiteral("--animate-ms"), QString::number(frameMs)})
                           .cpuPercent;
    }
    const double c = median(cpu), cm = median(cpuMinimal), ca = median(cpuAnimated);
    std::printf("CPU of the idle window over %d s with the gauge animating (median of %d): burblet %.2f %% of one "
                "core (target <= 0.5 %%); minimal still %.2f %%; minimal with a flat area of the gauge's size "
                "repainted at the idle gauge's rate (every %d ms) %.2f %%; the gauge's drawing beyond that %.2f %%\n",
        idle, cpuRuns, c, cm, frameMs, ca, c - ca);

    // Out of sight the gauge has nothing to draw: what is left is every
    // other timer and wake-up of the window.
    const QStringList hide{QStringLiteral("--then"), QStringLiteral("hide")};
    const QStringList minimise{QStringLiteral("--then"), QStringLiteral("minimise")};
    QList<double> hidden, minimised, minimalHidden;
    for (int i = 0; i < cpuRuns; ++i) {
        hidden << runOnce(burblet, home, idle, hide).cpuPercent;
        minimised << runOnce(burblet, home, idle, minimise).cpuPercent;
        minimalHidden << runOnce(minimal, home, idle, hide).cpuPercent;
    }
    const double h = median(hidden), mi = median(minimised), mh = median(minimalHidden);
    std::printf("CPU of the idle window over %d s out of sight (median of %d): burblet hidden %.3f %%, minimised "
                "%.3f %% of one core (target <= 0.05 %%); minimal hidden %.3f %%\n",
        idle, cpuRuns, h, mi, mh);
    return (bs > 0 && ms > 0 && br > 0 && mr > 0 && c >= 0 && ca >= 0 && frameMs > 0 && h >= 0 && mi >= 0 && mh >= 0)
        ? 0
        : 1;
}
