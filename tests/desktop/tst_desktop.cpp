#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

#include "AppRun.h"
#include "FakeTools.h"
#include "Files.h"
#include "Processes.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString firstLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString secondLink = QStringLiteral("https://youtu.be/aaaaaaaaaaa");

// Download lines that take a moment, so the window shows them one by one.
QString slowDownload()
{
    return QStringLiteral(R"SH(for p in 10 20 30 40 50 60 70 80 90 100; do
  echo "[download]  $p.0% of   10.00MiB at  1.00MiB/s ETA 00:05"
  sleep 0.15
done
while [ -e "$base/hold" ]; do sleep 0.05; done
write_output
exit 0
)SH");
}

QString answering(const QString &download)
{
    return QStringLiteral("if [ -n \"$analysis\" ]; then answer_analysis; fi\n") + download;
}

// The real application, started in a throw-away home whose ~/.local/bin
// holds the stand-in tools, on the virtual X server of the test.
struct Desktop {
    FakeTools tools;
    std::unique_ptr<AppRun> app;

    QString statePath() const { return AppRun::statePath(tools.home()); }
    QList<DownloadJob> jobs() const
    {
        const std::optional<PersistedData> data = StateStore::load(statePath());
        return data ? data->jobs : QList<DownloadJob>{};
    }
    QList<QUuid> queue() const
    {
        const std::optional<PersistedData> data = StateStore::load(statePath());
        return data ? data->queue : QList<QUuid>{};
    }

    // The app in the test's home, on the test's X server; the bridge finds
    // the accessibility bus through the test's session bus.
    std::unique_ptr<AppRun> makeRun() const
    {
        auto run = std::make_unique<AppRun>(QStringLiteral(BURBLET_EXECUTABLE), tools.home());
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "LC_ALL", "LANGUAGE"})
            if (qEnvironmentVariableIsSet(name))
                run->setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
        return run;
    }

    bool start(QString *why)
    {
        tools.installAll();
        app = makeRun();
        return app->start(why);
    }

    // `burblet link` started beside the running window: it hands the link
    // over and ends.
    bool handOver(const QString &link, QString *why) const
    {
        std::unique_ptr<AppRun> second = makeRun();
        second->setArguments({link});
        if (!second->start(why))
            return false;
        if (!second->waitForExit(30000) || !second->exitedNormally() || second->exitCode() != 0) {
            *why = QStringLiteral("the second start did not hand over: ") + second->stderrText().right(2000);
            return false;
        }
        return true;
    }

    // The stand-in yt-dlp has been asked about `link`, so the window holds it.
    bool analysisAskedFor(const QString &link) const
    {
        for (int n = tools.calls(); n >= 1; --n) {
            const QStringList arguments = tools.arguments(n);
            if (arguments.contains(QStringLiteral("--dump-single-json")) && arguments.contains(link))
                return true;
        }
        return false;
    }

    // Runs xdotool; false with its words when it fails.
    static bool xdotool(const QStringList &arguments, QString *why, QString *output = nullptr)
    {
        QProcess run;
        run.start(QStringLiteral("xdotool"), arguments);
        if (!run.waitForFinished(20000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            *why = QStringLiteral("xdotool %1: %2").arg(arguments.join(u' '), QString::fromUtf8(run.readAll()));
            return false;
        }
        if (output)
            *output = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
        return true;
    }

    // Waits for the window and gives it the keyboard.
    bool focusWindow(QString *why)
    {
        QString found;
        QDeadlineTimer deadline(30000);
        while (found.isEmpty()) {
            QString ignored;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(app->pid()), QStringLiteral("--name"), QStringLiteral("^Burblet$")},
                &ignored, &found);
            if (!app->isRunning()) {
                *why = QStringLiteral("the app ended: ") + app->stderrText().right(2000);
                return false;
            }
            if (deadline.hasExpired()) {
                *why = QStringLiteral("no Burblet window");
                return false;
            }
            if (found.isEmpty())
                QTest::qWait(100);
        }
        const QString window = found.section(u'\n', 0, 0);
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, why);
    }

    static bool keys(const QStringList &names, QString *why)
    {
        return xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names, why);
    }
    static bool type(const QString &text, QString *why)
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}, why);
    }

    bool waitForJobs(const std::function<bool(const QList<DownloadJob> &)> &done, int timeoutMs, QString *why)
    {
        if (QTest::qWaitFor([&] { return done(jobs()) || !app->isRunning(); }, timeoutMs) && app->isRunning())
            return true;
        QStringList seen;
        for (const DownloadJob &job : jobs())
            seen << QStringLiteral("%1 %2 %3").arg(job.url, rawValue(job.state), job.status.raw());
        *why = QStringLiteral("jobs: [%1]; app %2: %3")
                   .arg(seen.join(QStringLiteral("; ")),
                       app->isRunning() ? QStringLiteral("running") : QStringLiteral("ended"),
                       app->stderrText().right(2000));
        return false;
    }
};

// The AT-SPI listener's lines, read as they come.
struct Listener {
    QProcess process;
    QList<QJsonObject> lines;
    QByteArray pending;

    bool start(QString *why)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            pending += process.readAllStandardOutput();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                lines << QJsonDocument::fromJson(pending.left(end)).object();
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(BURB_DESKTOP_DIR "/atspi_listener.py")});
        if (!QTest::qWaitFor([&] { return has(QStringLiteral("ready")); }, 20000)) {
            *why = QStringLiteral("the AT-SPI listener did not start");
            return false;
        }
        return true;
    }
    ~Listener()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    bool has(const QString &key) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QJsonObject &o) { return o.contains(key); });
    }
    QJsonArray tree() const
    {
        for (const QJsonObject &o : lines)
            if (o.contains(QStringLiteral("tree")))
                return o.value(QStringLiteral("tree")).toArray();
        return {};
    }
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &o : lines)
            if (o.contains(QStringLiteral("event")))
                found << o.value(QStringLiteral("event")).toObject();
        return found;
    }
    // An event whose object's name, at the time, holds `text`.
    bool heard(const QString &type, const QString &text) const
    {
        const QList<QJsonObject> all = events();
        return std::any_of(all.begin(), all.end(), [&](const QJsonObject &e) {
            return e.value(QStringLiteral("type")).toString().startsWith(type)
                && e.value(QStringLiteral("name")).toString().contains(text);
        });
    }
    QString dump() const
    {
        QStringList text;
        for (const QJsonObject &e : events())
            text << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        return text.join(u'\n');
    }
};

} // namespace

// The whole window as a keyboard user and a screen reader user meet it:
// the real app on a virtual X server, driven by xdotool's keys alone and
// heard through AT-SPI.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void keyboardAlone();
    void threeLinksLinedUpByKeysFinishInTurn();
    void screenReaderHearsTheDownload();
};

void TestDesktop::keyboardAlone()
{
    Desktop d;
    QVERIFY(d.tools.setAnalysisAnswer(videoJson()));
    d.tools.setScenario(answering(slowDownload()));
    QString why;
    QVERIFY2(d.start(&why), qPrintable(why));
    QVERIFY2(d.focusWindow(&why), qPrintable(why));

    // A link typed, Enter: the download runs to its end.
    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+l")}, &why), qPrintable(why));
    QVERIFY2(Desktop::type(firstLink, &why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("Return")}, &why), qPrintable(why));
    QVERIFY2(d.waitForJobs(
                 [](const QList<DownloadJob> &jobs) {
                     return jobs.size() == 1 && jobs[0].url == firstLink && jobs[0].state == JobState::finished;
                 },
                 40000, &why),
        qPrintable(why));

    // Ctrl+L, then what is typed replaces the link; that download is held
    // running, and Ctrl+Q quits with it saved.
    QVERIFY(d.tools.setAnalysisAnswer(videoJson(QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Жабы"))));
    QVERIFY(d.tools.holdDownloads());
    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+l")}, &why), qPrintable(why));
    QVERIFY2(Desktop::type(secondLink, &why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("Return")}, &why), qPrintable(why));
    QVERIFY2(d.waitForJobs(
                 [](const QList<DownloadJob> &jobs) {
                     return jobs.size() == 2 && jobs[1].url == secondLink && jobs[1].state == JobState::downloading;
                 },
                 40000, &why),
        qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+q")}, &why), qPrintable(why));
    QVERIFY2(d.app->waitForExit(20000), "Ctrl+Q did not end the app");
    QVERIFY(d.app->exitedNormally());
    QCOMPARE(d.app->exitCode(), 0);
    QVERIFY2(d.app->sanitizerErrors().isEmpty(), qPrintable(d.app->sanitizerErrors()));
    const QList<DownloadJob> saved = d.jobs();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[1].url, secondLink);
    // Kept as running, so that the next start takes it up.
    QCOMPARE(rawValue(saved[1].state), rawValue(JobState::downloading));
    QVERIFY(d.tools.releaseDownloads());
}

// A download that answers each link's analysis from its own file, notes in
// "order" when it starts and ends, and in "overlap" when another runs too.
QString linedUpScenario()
{
    return QStringLiteral(R"SH(link=
for a in "$@"; do case "$a" in https://*) link=$a;; esac; done
id=${link##*[=/]}
if [ -n "$analysis" ]; then
  if [ -e "$base/video-$id.json" ]; then cat "$base/video-$id.json"; exit 0; fi
  echo 'ERROR: no video'; exit 1
fi
mkdir "$base/running" 2>/dev/null || touch "$base/overlap"
trap 'rmdir "$base/running"; exit 1' INT TERM
echo "start $id" >> "$base/order"
for p in 20 40 60 80 100; do
  echo "[download]  $p.0% of   10.00MiB at  1.00MiB/s ETA 00:05"
  sleep 0.2
done
while [ -e "$base/hold" ]; do sleep 0.05; done
echo "end $id" >> "$base/order"
rmdir "$base/running"
write_output
exit 0
)SH");
}

// The queue by keys alone: while one download runs, three links come as
// `burblet URL` to the open window and Enter lines each up; released, they
// finish one after another with no further key, and no two yt-dlp
// downloads ever run at once.
void TestDesktop::threeLinksLinedUpByKeysFinishInTurn()
{
    Desktop d;
    const QStringList ids{QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("aaaaaaaaaaa"), QStringLiteral("bbbbbbbbbbb"),
        QStringLiteral("ccccccccccc")};
    const auto linkOf = [](const QString &id) { return QStringLiteral("https://www.youtube.com/watch?v=") + id; };
    for (const QString &id : ids)
        QVERIFY(writeFile(d.tools.home() + QStringLiteral("/video-%1.json").arg(id),
            videoJson(id, QStringLiteral("Лягушка ") + id).toUtf8()));
    d.tools.setScenario(linedUpScenario());
    QVERIFY(d.tools.holdDownloads());
    QString why;
    QVERIFY2(d.start(&why), qPrintable(why));

    // Every yt-dlp download child of this home, sampled all along.
    int most = 0;
    QString seenTogether;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        QList<ProcessInfo> downloads = processesMentioning(d.tools.home());
        downloads.removeIf([&](const ProcessInfo &process) {
            return process.pid == d.app->pid() || !process.commandLine().contains(QLatin1String("yt-dlp"))
                || !process.arguments.contains(QLatin1String("--paths"));
        });
        if (downloads.size() > 1 && seenTogether.isEmpty())
            seenTogether = describe(downloads);
        most = std::max(most, int(downloads.size()));
    });
    sampler.start(40);

    QVERIFY2(d.focusWindow(&why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+l")}, &why), qPrintable(why));
    QVERIFY2(Desktop::type(linkOf(ids[0]), &why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("Return")}, &why), qPrintable(why));
    QVERIFY2(
        d.waitForJobs(
            [](const QList<DownloadJob> &jobs) { return jobs.size() == 1 && jobs[0].state == JobState::downloading; },
            60000, &why),
        qPrintable(why));

    for (qsizetype i = 1; i < ids.size(); ++i) {
        const QString link = linkOf(ids[i]);
        QVERIFY2(d.handOver(link, &why), qPrintable(why));
        QVERIFY2(QTest::qWaitFor([&] { return d.analysisAskedFor(link); }, 60000),
            qPrintable(QStringLiteral("the window never read ") + link));
        QVERIFY2(d.focusWindow(&why), qPrintable(why));
        QVERIFY2(Desktop::keys({QStringLiteral("ctrl+l"), QStringLiteral("Return")}, &why), qPrintable(why));
        QVERIFY2(d.waitForJobs(
                     [&](const QList<DownloadJob> &jobs) {
                         const QList<QUuid> queue = d.queue();
                         return queue.size() == i && std::any_of(jobs.begin(), jobs.end(), [&](const DownloadJob &job) {
                             return job.url == link && queue.contains(job.id)
                                 && job.status.kind() == JobStatus::Kind::queued;
                         });
                     },
                     60000, &why),
            qPrintable(why));
    }
    // Lined up while the first held: nothing else started meanwhile.
    QCOMPARE(d.jobs().size(), 4);
    QCOMPARE(QString::fromUtf8(readFile(d.tools.home() + QStringLiteral("/order"))).trimmed(),
        QStringLiteral("start ") + ids[0]);

    QVERIFY(d.tools.releaseDownloads());
    QVERIFY2(d.waitForJobs(
                 [&](const QList<DownloadJob> &jobs) {
                     return jobs.size() == 4 && d.queue().isEmpty()
                         && std::all_of(jobs.begin(), jobs.end(),
                             [](const DownloadJob &job) { return job.state == JobState::finished; });
                 },
                 180000, &why),
        qPrintable(why));
    sampler.stop();
    QStringList inTurn;
    for (const QString &id : ids)
        inTurn << QStringLiteral("start ") + id << QStringLiteral("end ") + id;
    QCOMPARE(QString::fromUtf8(readFile(d.tools.home() + QStringLiteral("/order"))).trimmed().split(u'\n'), inTurn);
    QVERIFY(!QFileInfo::exists(d.tools.home() + QStringLiteral("/overlap")));
    QVERIFY2(most <= 1, qPrintable(seenTogether));
    QCOMPARE(most, 1); // the sampler did see the downloads

    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+q")}, &why), qPrintable(why));
    QVERIFY2(d.app->waitForExit(20000), "Ctrl+Q did not end the app");
    QVERIFY2(d.app->sanitizerErrors().isEmpty(), qPrintable(d.app->sanitizerErrors()));
}

void TestDesktop::screenReaderHearsTheDownload()
{
    Desktop d;
    QVERIFY(d.tools.setAnalysisAnswer(videoJson()));
    d.tools.setScenario(answering(slowDownload()));
    // The first attempt fails; the next one, 5 s later, downloads.
    d.tools.setScenario(2, QStringLiteral("echo 'ERROR: [Errno 28] No space left on device'\nexit 1"));
    QString why;
    Listener listener;
    QVERIFY2(listener.start(&why), qPrintable(why));
    QVERIFY2(d.start(&why), qPrintable(why));
    QVERIFY2(QTest::qWaitFor([&] { return listener.has(QStringLiteral("tree")); }, 30000),
        "the listener never saw the window");

    const QJsonArray tree = listener.tree();
    bool frame = false, progressBar = false;
    QStringList nameless;
    int controls = 0;
    for (const QJsonValue &value : tree) {
        const QJsonObject node = value.toObject();
        const QString role = node.value(QStringLiteral("role")).toString();
        frame = frame || (role == u"frame" && node.value(QStringLiteral("name")).toString() == u"Burblet");
        progressBar = progressBar || role == u"progress bar";
        if (node.value(QStringLiteral("focusable")).toBool() && node.value(QStringLiteral("showing")).toBool()) {
            ++controls;
            if (node.value(QStringLiteral("name")).toString().trimmed().isEmpty())
                nameless << role;
        }
    }
    QVERIFY2(frame, qPrintable(QJsonDocument(tree).toJson()));
    QVERIFY(progressBar);
    QVERIFY2(controls >= 6, qPrintable(QString::number(controls)));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u',')));

    QVERIFY2(d.focusWindow(&why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+l")}, &why), qPrintable(why));
    QVERIFY2(Desktop::type(firstLink, &why), qPrintable(why));
    QVERIFY2(Desktop::keys({QStringLiteral("Return")}, &why), qPrintable(why));
    QVERIFY2(d.waitForJobs(
                 [](const QList<DownloadJob> &jobs) { return jobs.size() == 1 && jobs[0].state == JobState::finished; },
                 40000, &why),
        qPrintable(why));
    // Events reach the listener a moment after the change.
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return listener.heard(QStringLiteral("object:state-changed:showing"), QStringLiteral("Готово")); },
            10000),
        qPrintable(listener.dump()));
    QVERIFY2(listener.heard(QStringLiteral("object:state-changed:showing"), QStringLiteral("нет места на диске")),
        qPrintable(listener.dump()));

    // The gauge's value follows the download up to 100.
    QList<double> values;
    for (const QJsonObject &e : listener.events())
        if (e.value(QStringLiteral("role")).toString() == u"progress bar" && e.contains(QStringLiteral("value")))
            values << e.value(QStringLiteral("value")).toDouble();
    QVERIFY2(values.size() >= 3, qPrintable(listener.dump()));
    QVERIFY2(std::is_sorted(values.begin(), values.end()), qPrintable(listener.dump()));
    QCOMPARE(values.last(), 100.0);

    QVERIFY2(Desktop::keys({QStringLiteral("ctrl+q")}, &why), qPrintable(why));
    QVERIFY2(d.app->waitForExit(20000), "Ctrl+Q did not end the app");
    QVERIFY2(d.app->sanitizerErrors().isEmpty(), qPrintable(d.app->sanitizerErrors()));
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
