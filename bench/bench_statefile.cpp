// Saves and loads a state file of 10,000 jobs several times and prints the
// median of each, with the JSON encoding and decoding alone for comparison.
//   burb_bench_statefile [jobs] [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchJobs.h"
#include "model/StateStore.h"

using namespace burb;

namespace {

// Needs at least one run, or the index below would be out of range; main rejects smaller counts.
// For an even count it returns the upper middle value: times 1, 2, 3 and 4 give 3.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    if (count <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: burb_bench_statefile [jobs] [runs]\n");
        return 2;
    }

    const PersistedData data = burbbench::makeJobs(count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BurbletMaravel/state.json"));

    bool ok = true;
    // The call stands left of && so that it runs every time, even once ok is false; the other way
    // round, a failure would leave later runs timing nothing.
    const double save = medianMs(runs, [&] { ok = StateStore::save(data, path).ok() && ok; });
    // Reads the file left by the last save, so saving has to come first.
    const double load = medianMs(runs, [&] { ok = StateStore::load(path).has_value() && ok; });
    // Compares a full round trip outside the timed work.
    ok = ok && StateStore::load(path) == data;
    QByteArray encoded;
    // Keeps the bytes of the last run as input for the decoding below, which therefore touches no
    // file.
    const double encode = medianMs(runs, [&] { encoded = data.toJson(); });
    const double decode = medianMs(runs, [&] { ok = PersistedData::fromJson(encoded).ok() && ok; });
    // Checked before any printing, so timings from a failed run are not reported.
    if (!ok) {
        std::fprintf(stderr, "a save or load failed, or the loaded jobs differ\n");
        return 1;
    }

    std::printf(
        "%d jobs, %.1f MiB file, median of %d runs\n", count, double(QFileInfo(path).size()) / (1024.0 * 1024.0), runs);
    std::printf("save    %8.1f ms\n", save);
    std::printf("load    %8.1f ms\n", load);
    std::printf("encode  %8.1f ms  (toJson only)\n", encode);
    std::printf("decode  %8.1f ms  (fromJson only)\n", decode);
    return 0;
}
