#include "E2eRig.h"

#include "tools/StreamCheck.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <csignal>

#include "model/PersistedData.h"
#include "model/StateStore.h"

using namespace burb;

namespace burbtest {

namespace {

// Returns standard output and standard error merged, so a tool's complaints land in the text that
// the callers compare. A program that cannot start or exceeds three minutes gives the "did not
// finish" text and leaves exitCode untouched; a crash sets it to -1.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished(5000);
        return program + QStringLiteral(" did not finish");
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll()).trimmed();
}

QString ffprobe()
{
    return ToolHome::realFfprobe().value_or(QStringLiteral("ffprobe"));
}

} // namespace

// The apps die first so that they cannot start new helpers while the leftovers are being killed.
// That sweep needs the home's path, so m_tools goes last; it is still null when setUp() failed
// early.
E2eRig::~E2eRig()
{
    for (auto &app : m_apps)
        app->kill();
    if (m_tools)
        killAllMentioning(m_tools->home());
    // The server's threads call back into this rig; they go first.
    m_server.reset();
    m_apps.clear();
    m_tools.reset();
}

QString E2eRig::setUp(JobState state)
{
    const auto fixture = dashFixture();
    if (!fixture.ok())
        return fixture.error().description();
    m_media = fixture.value();

    m_server = std::make_unique<MediaServer>(m_media.folder, 1200.0);
    // Counts the bytes of the two streams apart. The first audio bytes served while
    // m_audioThrottle is above zero slow the server down; exchange() lets this happen once, even
    // when several server threads arrive together. With a throttle of zero the flag stays unset,
    // so a value given later still takes effect.
    m_server->setBodyObserver([this](const QString &path, qint64 bytes) {
        if (path.contains(QLatin1String("stream0"))) {
            m_videoBytes += bytes;
        } else if (path.contains(QLatin1String("stream1"))) {
            m_audioBytes += bytes;
            const qint64 throttle = m_audioThrottle;
            if (throttle > 0 && !m_audioThrottled.exchange(true))
                m_server->setThrottle(throttle);
        }
    });
    QString error;
    if (!m_server->start(&error))
        return error;
    m_tools = m_homeName.isEmpty() ? std::make_unique<ToolHome>()
                                   : std::make_unique<ToolHome>(ToolHome::realYtDlp(), m_homeName);
    // The tools are given the server's address, so the server must be running by now.
    const auto installed = m_tools->install(m_server->url(m_media.entry));
    if (!installed.ok())
        return installed.error().description();
    if (!QDir().mkpath(folder()))
        return QStringLiteral("cannot make ") + folder();

    // The job is written to disk before any launch, so the app finds it as if an earlier run had
    // left it there. m_job keeps the id by which savedJob() recognises it.
    m_job = dashJob(folder(), state);
    const auto saved = StateStore::save(PersistedData{{m_job}, folder(), QStringLiteral("none")}, statePath());
    if (!saved.ok())
        return saved.error().description();
    return {};
}

AppRun *E2eRig::launch(QString *error, const QString &networkProbe)
{
    auto app = std::make_unique<AppRun>(QStringLiteral(BURBLET_EXECUTABLE), home());
    if (!networkProbe.isEmpty())
        app->setVariable(QStringLiteral("BURBLET_NETWORK_PROBE"), networkProbe);
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        app->setVariable(it.key(), it.value());
    app->setArguments(m_arguments);
    if (!app->start(error))
        return nullptr;
    m_apps.push_back(std::move(app));
    return m_apps.back().get();
}

AppRun *E2eRig::launchMidDownload(qint64 bytesPerSecond, double share, QString *why, const QString &networkProbe)
{
    m_server->setThrottle(bytesPerSecond);
    AppRun *app = launch(why, networkProbe);
    const qint64 wanted = qint64(share * double(m_media.totalBytes));
    if (!app || !waitUntil(*app, [this, wanted] { return m_videoBytes > wanted; }, 180000, why))
        return nullptr;
    return app;
}

QString E2eRig::finishAndQuit(AppRun &app, int timeoutMs)
{
    QString why;
    if (!waitForJob(app, [](const DownloadJob &job) { return job.state == JobState::finished; }, timeoutMs, &why))
        return why;
    return quitLeavingNothing(app);
}

QString E2eRig::savedMessage() const
{
    QFile file(statePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray jobs = QJsonDocument::fromJson(file.readAll()).object().value("jobs").toArray();
    for (const QJsonValue &job : jobs) {
        if (job["id"].toString() == uuidText(m_job.id))
            return job["lastMessage"].toString();
    }
    return {};
}

// Shows what the app has written to disk, which can lag behind what it holds in memory. An
// unreadable file and a file without the job both give nullopt.
std::optional<DownloadJob> E2eRig::savedJob() const
{
    const std::optional<PersistedData> data = StateStore::load(statePath());
    if (!data)
        return std::nullopt;
    for (const DownloadJob &job : data->jobs)
        if (job.id == m_job.id)
            return job;
    return std::nullopt;
}

bool E2eRig::waitUntil(AppRun &app, const std::function<bool()> &done, int timeoutMs, QString *why)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (!app.isRunning()) {
            *why = QStringLiteral("the app ended (code %1, signal %2): %3")
                       .arg(app.exitCode())
                       .arg(app.exitSignal())
                       .arg(app.stderrText().right(3000));
            return false;
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("time-out after %1 ms").arg(timeoutMs);
            return false;
        }
        QTest::qWait(50);
    }
}

bool E2eRig::waitForJob(AppRun &app, const std::function<bool(const DownloadJob &)> &done, int timeoutMs, QString *why)
{
    if (waitUntil(
            app,
            [&] {
                const std::optional<DownloadJob> job = savedJob();
                return job && done(*job);
            },
            timeoutMs, why))
        return true;
    if (const std::optional<DownloadJob> job = savedJob())
        *why += QStringLiteral("; the job is %1, %2: %3")
                    .arg(rawValue(job->state))
                    .arg(job->progress)
                    .arg(job->status.raw());
    else
        *why += QStringLiteral("; the state file does not hold the job");
    return false;
}

// A process counts as a helper when it mentions this rig's home, which keeps apart rigs with
// different homes. The launched apps mention it too and are taken out by pid.
QList<ProcessInfo> E2eRig::helpers() const
{
    QList<ProcessInfo> found = processesMentioning(home());
    found.removeIf([this](const ProcessInfo &process) {
        for (const auto &app : m_apps)
            if (process.pid == app->pid())
                return true;
        return false;
    });
    return found;
}

// Naming yt-dlp is not enough, as other commands can do so too; --paths is the option that
// download() passes with the target folder.
QList<ProcessInfo> E2eRig::downloaders() const
{
    QList<ProcessInfo> found = helpers();
    found.removeIf([](const ProcessInfo &process) {
        const QString line = process.commandLine();
        return !line.contains(QLatin1String("yt-dlp")) || !process.arguments.contains(QLatin1String("--paths"));
    });
    return found;
}

bool E2eRig::setSlowMerge(bool slow)
{
    const QString path = m_tools->binDir() + QStringLiteral("/ffmpeg");
    const QString real = ToolHome::realFfmpeg().value_or(QString());
    if (real.isEmpty())
        return false;
    // The old entry must go first. QFile::link() does not replace an existing file, and opening a
    // link for writing would overwrite the real ffmpeg behind it.
    QFile::remove(path);
    if (!slow)
        return QFile::link(real, path);
    // The second loop rebuilds the argument list in place and puts -re before each -i: "-i a -i b
    // x.temp.mkv" becomes "-re -i a -re -i b x.temp.mkv". Calls without a *.temp.mkv argument pass
    // through unchanged.
    const QString script = QStringLiteral(R"(#!/bin/sh
# Test stand-in for ffmpeg: a merge (it writes *.temp.mkv) reads its inputs at
# their own pace, so it lasts as long as the video.
slow=0
for arg do case "$arg" in *.temp.mkv) slow=1 ;; esac; done
if [ "$slow" = 1 ]; then
  for arg do shift; if [ "$arg" = -i ]; then set -- "$@" -re; fi; set -- "$@" "$arg"; done
fi
exec '%1' "$@"
)")
                               .arg(real);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Call this before the launch whose helpers are to be noted, since Python loads the probe only
// when it starts.
bool E2eRig::noteOrderlyExits()
{
    // Python runs usercustomize from the home's user site at every start.
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import site; print(site.getusersitepackages())")});
    if (!ask.waitForFinished(30000) || ask.exitCode() != 0)
        return false;
    const QString site = QString::fromUtf8(ask.readAllStandardOutput()).trimmed();
    // Python can be told by its environment to use a user site elsewhere; the prefix test keeps
    // the probe from being written outside the rig's home.
    if (!site.startsWith(home()) || !QDir().mkpath(site))
        return false;
    QFile file(site + QStringLiteral("/usercustomize.py"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The pid is a default argument and so is fixed when the module loads: a forked child that ran
    // the handler would note its parent's pid.
    file.write(QStringLiteral(R"(# Test probe: notes an orderly end; a killing signal skips it.
import atexit, os
def _note(pid=os.getpid()):
    with open(%1, "a") as log:
        log.write("%d\n" % pid)
atexit.register(_note)
)")
                   .arg(QStringLiteral("'") + home() + QStringLiteral("/orderly-exits.log'"))
                   .toUtf8());
    return file.flush();
}

// One pid per orderly end, in the order of ending. A log that does not exist gives an empty list,
// the same as no orderly end at all.
QList<qint64> E2eRig::orderlyExits() const
{
    QFile log(home() + QStringLiteral("/orderly-exits.log"));
    QList<qint64> pids;
    if (log.open(QIODevice::ReadOnly))
        for (const QByteArray &line : log.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
    return pids;
}

// An app that has already ended counts as a failure, even with exit code 0, because the quit
// itself is what is being checked.
QString E2eRig::quitCleanly(AppRun &app, int timeoutMs)
{
    if (!app.isRunning())
        return QStringLiteral("the app had ended before (code %1, signal %2): %3")
            .arg(app.exitCode())
            .arg(app.exitSignal())
            .arg(app.stderrText().right(3000));
    app.sendSignal(SIGTERM);
    if (!app.waitForExit(timeoutMs))
        return QStringLiteral("the app did not end within %1 ms of SIGTERM").arg(timeoutMs);
    // Looked at before the exit code, so that a sanitizer's report is shown in full instead of
    // just the failing code it may cause.
    if (const QString report = app.sanitizerErrors(); !report.isEmpty())
        return QStringLiteral("sanitizer report:\n") + report;
    if (!app.exitedNormally() || app.exitCode() != 0)
        return QStringLiteral("the app ended with code %1, signal %2: %3")
            .arg(app.exitCode())
            .arg(app.exitSignal())
            .arg(app.stderrText().right(3000));
    return {};
}

QStringList streamTypes(const QString &file)
{
    QStringList types = run(ffprobe(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &type : types)
        type = type.trimmed();
    // Sorted, so the result does not depend on the order of the streams in the file.
    types.sort();
    return types;
}

// The app's own reading of ffprobe, as it judges a finished file.
QList<double> streamDurations(const QString &file)
{
    return burb::StreamCheck::durations(run(ffprobe(), burb::StreamCheck::arguments(file))).value_or(QList<double>{});
}

QString decodeErrors(const QString &file)
{
    // Starts at -1 because run() leaves it alone when ffmpeg does not finish; that case is then
    // reported as a failure too.
    int code = -1;
    const QString output = run(ToolHome::realFfmpeg().value_or(QStringLiteral("ffmpeg")),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        &code);
    if (code != 0)
        return QStringLiteral("exit %1: %2").arg(code).arg(output);
    // ffmpeg can meet damaged data and still exit with 0, so its messages are returned even then;
    // only an empty text means that the whole file decoded without complaint.
    return output;
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover whose name begins with a dot is noticed.
    // Subfolders are not.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QString wholeFileProblems(const QString &file)
{
    if (!QFile::exists(file))
        return QStringLiteral("no file ") + file;
    const QStringList types = streamTypes(file);
    if (types != QStringList{QStringLiteral("audio"), QStringLiteral("video")})
        return QStringLiteral("streams: ") + types.join(QStringLiteral(", "));
    const QList<double> durations = streamDurations(file);
    QStringList lengths;
    // Both streams must last between 39.5 and 40.5 seconds. An unknown length of -1 fails this as
    // well, and so does a stream missing from the list.
    bool full = durations.size() == 2;
    for (double seconds : durations) {
        lengths << QString::number(seconds);
        full = full && std::abs(seconds - 40.0) <= 0.5;
    }
    if (!full)
        return QStringLiteral("stream lengths (s): ") + lengths.join(QStringLiteral(", "));
    if (const QString errors = decodeErrors(file); !errors.isEmpty())
        return QStringLiteral("decoding: ") + errors;
    return {};
}

} // namespace burbtest

namespace burbtest {

// The helpers are listed as soon as the app has ended, with no time allowed for them to follow:
// they must be gone before the app is.
QString E2eRig::quitLeavingNothing(AppRun &app)
{
    if (const QString quit = quitCleanly(app); !quit.isEmpty())
        return quit;
    const QList<ProcessInfo> left = helpers();
    return left.isEmpty() ? QString() : QStringLiteral("left behind:\n") + describe(left);
}

QString E2eRig::finishedWhole(double servedShare) const
{
    const std::optional<burb::DownloadJob> job = savedJob();
    if (!job)
        return QStringLiteral("the state file does not parse");
    if (job->progress != 1.0 || job->status.kind() != burb::JobStatus::Kind::finished)
        return QStringLiteral("not finished: %1, %2").arg(job->progress).arg(job->status.raw());
    // Earlier versions read the words the app wrote beside the status.
    if (const QString words = savedMessage(); words != QStringLiteral("Готово! Видео сохранено в папке."))
        return QStringLiteral("finished, but its message reads: %1").arg(words);
    // The finished file alone: no partial or intermediate files left behind.
    if (const QStringList files = filesIn(folder()); files != QStringList{job->outputBase + QStringLiteral(".mkv")})
        return QStringLiteral("in the folder: ") + files.join(QStringLiteral(", "));
    if (const QString whole = wholeFileProblems(outputFile()); !whole.isEmpty())
        return whole;
    const qint64 served = m_server->bodyBytesServed();
    if (servedShare > 0 && served >= qint64(servedShare * double(m_media.totalBytes)))
        return QStringLiteral("%1 bytes served for %2 of media").arg(served).arg(m_media.totalBytes);
    return {};
}

} // namespace burbtest
