// Opens the saved-jobs sheet over a state file of 10,000 jobs several times
// and prints the median time from the click to the sheet's first paint.
//   burb_bench_sheet [jobs] [runs] [queued]
// With `queued`, that many of the jobs wait in the queue.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchJobs.h"
#include "BenchSupport.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"

using namespace burb;

namespace {

// Ends `loop` once the list of the sheet has painted for the first time.
class FirstListPaint : public QObject {
public:
    // Holds a plain pointer, so the loop must outlive the filter; main declares the loop first,
    // which makes it go last.
    explicit FirstListPaint(QEventLoop *loop) : m_loop(loop) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_loop) {
            const auto *widget = qobject_cast<QWidget *>(watched);
            // An item view paints on its viewport, a child widget, so the paint event arrives
            // there and the name has to be looked up on the parent.
            const QWidget *view = widget ? widget->parentWidget() : nullptr;
            if (view && view->objectName() == QLatin1String("jobsList")) {
                // Quit after this paint has been delivered, not before it.
                QTimer::singleShot(0, m_loop, &QEventLoop::quit);
                // Clearing the pointer makes the filter one-shot: later paints fail the test above
                // and queue no second quit.
                m_loop = nullptr;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    const int queued = args.size() > 3 ? args.at(3).toInt() : 0;
    if (count <= 0 || runs <= 0 || queued < 0) {
        std::fprintf(stderr, "usage: burb_bench_sheet [jobs] [runs] [queued]\n");
        return 2;
    }
    BurbTheme::apply();

    burbbench::FakeTools tools(R"({"id":"dQw4w9WgXcQ","title":"Лягушки","duration":61})");
    PersistedData data = burbbench::makeJobs(count);
    // An interrupted download would resume when the window shows; keep the
    // measured window quiet.
    for (DownloadJob &job : data.jobs) {
        if (job.state == JobState::downloading || job.state == JobState::retrying)
            job.state = JobState::paused;
    }
    burbbench::lineUp(data, queued);
    const QString statePath = tools.root.filePath(QStringLiteral("state/state.json"));
    if (!StateStore::save(data, statePath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
        return 1;
    }

    RealScheduler scheduler;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        BurbDependencies deps;
        deps.scheduler = &scheduler;
        deps.statePath = statePath;
        deps.defaultFolder = tools.root.filePath(QStringLiteral("Downloads"));
        deps.toolContext = [&tools] { return tools.context(); };
        deps.chooseFolder = [](const QString &) { return std::optional<QString>(); };
        deps.openFolder = [](const QString &) {};
        BurbViewModel model(std::move(deps));
        if (model.jobs().size() != count) {
            std::fprintf(stderr, "the controller loaded %lld jobs, not %d\n", qlonglong(model.jobs().size()), count);
            return 1;
        }
        BurbWindow window(&model, &scheduler);
        window.show();
        burbbench::pump(300);

        QEventLoop loop;
        FirstListPaint probe(&loop);
        app.installEventFilter(&probe);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        window.setShowingJobs(true);
        loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        app.removeEventFilter(&probe);
        const QListView *list = window.jobsSheet()->list();
        if (list->model()->rowCount() != count || ms >= 30000) {
            std::fprintf(stderr, "the sheet did not show %d rows\n", count);
            return 1;
        }
        times.push_back(ms);
        window.setShowingJobs(false);
        model.shutdown();
    }

    std::sort(times.begin(), times.end());
    std::printf("%d jobs (%d queued), sheet open to first paint, median of %d runs: %.1f ms (fastest %.1f, slowest "
                "%.1f)\n",
        count, queued, runs, times[times.size() / 2], times.front(), times.back());
    return 0;
}
