// Reads a list of videos with a stand-in yt-dlp whose flat listing prints it
// (from a file, as one line) and lines them all up with one click on
// «Добавить все в очередь» in the window (offscreen), over a history of
// `history` saved jobs, several times; prints the medians: from the link to
// the list read (the pause in typing included), and the click with what it
// sets off until the window is idle again.
//   burb_bench_playlist [videos] [runs] [history]
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchJobs.h"
#include "BenchSupport.h"
#include "controller/BurbViewModel.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"

using namespace burb;

namespace {

QByteArray flatList(int videos)
{
    QJsonArray entries;
    for (int i = 1; i <= videos; ++i) {
        const QString id = QStringLiteral("frog%1").arg(i, 7, 10, QLatin1Char('0'));
        entries.append(QJsonObject{{QStringLiteral("_type"), QStringLiteral("url")},
            {QStringLiteral("ie_key"), QStringLiteral("Youtube")}, {QStringLiteral("id"), id},
            {QStringLiteral("url"), QStringLiteral("https://www.youtube.com/watch?v=") + id},
            {QStringLiteral("title"), QStringLiteral("Как приготовить борщ за полчаса, выпуск %1").arg(i)},
            {QStringLiteral("channel"), QStringLiteral("Пруд")}, {QStringLiteral("duration"), 600.0}});
    }
    const QJsonObject list{{QStringLiteral("_type"), QStringLiteral("playlist")},
        {QStringLiteral("id"), QStringLiteral("PLbench")}, {QStringLiteral("title"), QStringLiteral("Лягушки")},
        {QStringLiteral("entries"), entries}};
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int videos = args.size() > 1 ? args.at(1).toInt() : 500;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    const int history = args.size() > 3 ? args.at(3).toInt() : 10000;
    if (videos <= 0 || runs <= 0 || history < 0) {
        std::fprintf(stderr, "usage: burb_bench_playlist [videos] [runs] [history]\n");
        return 2;
    }
    const QByteArray json = flatList(videos);
    burbbench::FakeTools tools(json);
    BurbTheme::apply();
    PersistedData earlier = burbbench::makeJobs(history);
    for (DownloadJob &job : earlier.jobs) {
        if (job.state == JobState::downloading || job.state == JobState::retrying)
            job.state = JobState::paused;
    }
    RealScheduler scheduler;
    std::vector<double> listed, queued, saved;
    for (int run = 0; run < runs; ++run) {
        const QString statePath = tools.root.filePath(QStringLiteral("state-%1/state.json").arg(run));
        if (!StateStore::save(earlier, statePath)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
            return 1;
        }
        BurbDependencies deps;
        deps.scheduler = &scheduler;
        deps.statePath = statePath;
        deps.stateFileThreading = StateWriter::Mode::background; // as the app writes it
        deps.defaultFolder = tools.root.filePath(QStringLiteral("Downloads"));
        deps.toolContext = [&tools] { return tools.context(); };
        deps.chooseFolder = [](const QString &) { return std::optional<QString>(); };
        deps.openFolder = [](const QString &) {};
        BurbViewModel model(std::move(deps));
        BurbWindow window(&model, &scheduler);
        window.show();
        burbbench::pump(300);
        if (!burbbench::waitUntil([&] { return model.listLoaded(); }, 10000)) {
            std::fprintf(stderr, "the list of jobs never loaded\n");
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        model.setUrl(QStringLiteral("https://www.youtube.com/playlist?list=PLbench"));
        model.scheduleAnalysis();
        const bool found = burbbench::waitUntil(
            [&] {
                const auto kind = model.playlistState().kind;
                return kind != PlaylistState::Kind::waiting && kind != PlaylistState::Kind::reading;
            },
            30000);
        const double listedMs = double(clock.nsecsElapsed()) / 1e6;
        if (!found || !model.playlist() || model.playlist()->entries.size() != videos) {
            std::fprintf(stderr, "the list of %d was not read\n", videos);
            return 1;
        }
        auto *button = window.findChild<QAbstractButton *>(QStringLiteral("queueListButton"));
        burbbench::pump(100);
        if (!button || !button->isEnabled()) {
            std::fprintf(stderr, "no «Добавить все в очередь» to click\n");
            return 1;
        }
        const qsizetype before = model.jobs().size();
        clock.restart();
        button->click();
        QCoreApplication::processEvents(); // what the click set off, painted
        const double queuedMs = double(clock.nsecsElapsed()) / 1e6;
        const int added = int(model.jobs().size() - before);
        // The first starts (nothing ran), the rest wait in the file.
        burbbench::waitUntil([&] { return model.isBusy(); }, 10000);
        if (added != videos || model.queue().size() != videos - 1) {
            std::fprintf(stderr, "%d of %d were lined up, %lld wait\n", added, videos, qlonglong(model.queue().size()));
            return 1;
        }
        clock.restart();
        model.shutdown(); // waits for the file to hold them
        const double savedMs = double(clock.nsecsElapsed()) / 1e6;
        const auto file = StateStore::load(statePath);
        if (!file || file.value().queue.size() != videos - 1) {
            std::fprintf(stderr, "the state file does not hold the %d waiting\n", videos - 1);
            return 1;
        }
        listed.push_back(listedMs);
        queued.push_back(queuedMs);
        saved.push_back(savedMs);
    }
    std::printf("a flat listing of %d videos (%lld bytes), median of %d runs: link to list read %.0f ms with the "
                "0.65 s pause (target < 5000 ms); the one click lining all up %.0f ms; then until the file holds them "
                "%.0f ms\n",
        videos, qlonglong(json.size()), runs, median(listed), median(queued), median(saved));
    std::printf("(over a history of %d saved jobs, in the window, offscreen)\n", history);
    return 0;
}
