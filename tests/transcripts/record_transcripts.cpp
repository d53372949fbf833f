// Runs the installed yt-dlp through the test bed in the situations the
// download controller has to understand, and keeps what it printed as
// fixtures for the output classifier's tests:
//
//   burb_record_transcripts [situation…] [--out folder]
//
// writes <folder>/<version>-<situation>.txt (tests/data/ytdlp by default) for
// every situation named, or all of them. The download runs use the app's own
// command line (YtDlpCommand, ToolPaths::runtimeArgs) through ToolHome's
// stand-in; ports and temporary folders are replaced by PORT, /FOLDER and
// /TOOLHOME so that a rerun only changes what yt-dlp really changed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <csignal>
#include <sys/mount.h>

#include "MediaFixtures.h"
#include "MediaServer.h"
#include "ToolHome.h"
#include "tools/ToolPaths.h"
#include "controller/YtDlpCommand.h"

using namespace burbtest;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

struct Outcome {
    QStringList lines;
    int exitCode = -1;
    bool crashed = false;
    QStringList signalsSent; // when stopped as the app stops a download
    bool timedOut = false;
};

// What a situation does while yt-dlp runs: looks at each line as it comes
// and at the clock between lines. Returning true from either asks for a stop.
struct Watch {
    std::function<bool(const QString &line)> line;
    std::function<bool()> tick;
};

Outcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs,
    const Watch &watch = {})
{
    Outcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        outcome.lines << QStringLiteral("(did not start: %1)").arg(process.errorString());
        outcome.crashed = true;
        return outcome;
    }
    QByteArray pending;
    // Stopped as the app stops a download: SIGINT, then SIGTERM after 4 s
    // and SIGKILL after 4 more while it lingers.
    QElapsedTimer stopping;
    auto send = [&](int number, const char *name) {
        outcome.signalsSent << QString::fromLatin1(name);
        ::kill(pid_t(process.processId()), number);
    };
    auto stop = [&] {
        if (!stopping.isValid()) {
            stopping.start();
            send(SIGINT, "SIGINT");
        }
    };
    auto drain = [&](bool all) {
        pending += process.readAll();
        pending.replace('\r', '\n');
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            const QByteArray raw = end >= 0 ? pending.left(end) : pending;
            pending.remove(0, end >= 0 ? end + 1 : pending.size());
            const QString text = QString::fromUtf8(raw);
            if (text.trimmed().isEmpty())
                continue;
            outcome.lines << text;
            if (watch.line && watch.line(text))
                stop();
        }
    };
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        drain(false);
        if (watch.tick && watch.tick())
            stop();
        if (stopping.isValid() && stopping.elapsed() > 4000 && outcome.signalsSent.size() == 1)
            send(SIGTERM, "SIGTERM");
        if (stopping.isValid() && stopping.elapsed() > 8000 && outcome.signalsSent.size() == 2)
            send(SIGKILL, "SIGKILL");
        if (clock.elapsed() > timeoutMs && !outcome.timedOut) {
            outcome.timedOut = true;
            process.kill();
        }
    }
    process.waitForFinished(10000);
    drain(true);
    outcome.crashed = process.exitStatus() != QProcess::NormalExit;
    // A crash's code is the signal that ended it.
    outcome.exitCode = process.exitCode();
    return outcome;
}

// With or without a known size.
const QRegularExpression progressLine(
    QStringLiteral(R"(^\[download\]\s+(\d+(\.\d+)?%|Unknown|\d+(\.\d+)?[KMGT]?i?B at))"));

// Progress lines in a row shrink to their first, last and two between;
// every other line stays.
QStringList thinned(const QStringList &lines)
{
    QStringList result;
    QStringList run;
    auto flush = [&] {
        const qsizetype n = run.size();
        if (n <= 4) {
            result += run;
        } else {
            for (qsizetype k : {qsizetype(0), n / 3, 2 * n / 3, n - 1})
                result << run.at(k);
        }
        run.clear();
    };
    for (const QString &line : lines) {
        if (progressLine.match(line).hasMatch()) {
            run << line;
        } else {
            flush();
            result << line;
        }
    }
    flush();
    return result;
}

struct Placeholders {
    QList<QPair<QString, QString>> texts; // in this order
    quint16 port = 0;

    QString apply(QString line) const
    {
        for (const auto &[from, to] : texts)
            line.replace(from, to);
        if (port)
            line.replace(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("127.0.0.1:PORT"));
        return line;
    }
};

class Recorder {
public:
    explicit Recorder(QString outDir) : m_outDir(std::move(outDir)) { }

    bool prepare();
    bool record(const QString &situation);
    static QStringList situations()
    {
        return {"clean", "http503", "outage", "efbig", "enospc", "range416", "usage", "mergefail", "unavailable"};
    }

private:
    // One download scene: a server on a fixture folder, a tool home leading
    // every link there, an empty download folder.
    struct Scene {
        std::unique_ptr<MediaServer> server;
        std::unique_ptr<ToolHome> tools;
        std::unique_ptr<QTemporaryDir> dir;
        QString folder;
        Placeholders placeholders;
    };
    std::optional<Scene> scene(const QString &servedFolder, const QString &entry);
    QStringList downloadArguments(const Scene &scene, const burb::DownloadJob &job) const;
    QProcessEnvironment environment(const Scene &scene) const;
    Outcome download(Scene &scene, int timeoutMs, const Watch &watch = {}, std::optional<qint64> fragments = {});
    bool write(const QString &situation, const QString &what, const Outcome &outcome, const Placeholders &placeholders);

    bool clean();
    bool http503();
    bool outage();
    bool efbig();
    bool enospc();
    bool range416();
    bool usage();
    bool mergefail();
    bool unavailable();

    QString m_outDir;
    QString m_version;
    MediaFixture m_dash;
    MediaFixture m_progressive;
};

bool Recorder::prepare()
{
    QProcess version;
    version.start(ToolHome::realYtDlp(), {QStringLiteral("--version")});
    if (!version.waitForFinished(60000) || version.exitCode() != 0) {
        say(QStringLiteral("cannot ask %1 for its version").arg(ToolHome::realYtDlp()));
        return false;
    }
    m_version = QString::fromUtf8(version.readAllStandardOutput()).trimmed();
    const auto dash = dashFixture();
    const auto progressive = progressiveFixture();
    if (!dash || !progressive) {
        say(QStringLiteral("no fixture: ") + (dash ? progressive.error() : dash.error()).description());
        return false;
    }
    m_dash = dash.value();
    m_progressive = progressive.value();
    return QDir().mkpath(m_outDir);
}

std::optional<Recorder::Scene> Recorder::scene(const QString &servedFolder, const QString &entry)
{
    Scene scene;
    scene.server = std::make_unique<MediaServer>(servedFolder);
    QString error;
    if (!scene.server->start(&error)) {
        say(QStringLiteral("server: ") + error);
        return std::nullopt;
    }
    scene.tools = std::make_unique<ToolHome>();
    if (const auto installed = scene.tools->install(scene.server->url(entry)); !installed) {
        say(QStringLiteral("tool home: ") + installed.error().description());
        return std::nullopt;
    }
    scene.dir = std::make_unique<QTemporaryDir>();
    scene.folder = scene.dir->path() + QStringLiteral("/downloads");
    QDir().mkpath(scene.folder);
    scene.placeholders.texts
        = {{scene.folder, QStringLiteral("/FOLDER")}, {scene.tools->home(), QStringLiteral("/TOOLHOME")}};
    scene.placeholders.port = scene.server->port();
    return scene;
}

QStringList Recorder::downloadArguments(const Scene &scene, const burb::DownloadJob &job) const
{
    return burb::YtDlpCommand::download(job, burb::ToolPaths::runtimeArgs(scene.tools->context()));
}

QProcessEnvironment Recorder::environment(const Scene &scene) const
{
    QProcessEnvironment env = burb::YtDlpCommand::environment(burb::ToolPaths::environment(scene.tools->context()));
    // yt-dlp's cache stays in the scene's home.
    env.insert(QStringLiteral("HOME"), scene.tools->home());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scene.tools->home() + QStringLiteral("/.cache"));
    return env;
}

Outcome Recorder::download(Scene &scene, int timeoutMs, const Watch &watch, std::optional<qint64> fragments)
{
    burb::DownloadJob job = dashJob(scene.folder, burb::JobState::downloading);
    if (fragments)
        job.concurrentFragments = *fragments;
    return run(scene.tools->ytDlpPath(), downloadArguments(scene, job), environment(scene), timeoutMs, watch);
}

bool Recorder::write(
    const QString &situation, const QString &what, const Outcome &outcome, const Placeholders &placeholders)
{
    QString ending = outcome.crashed ? QStringLiteral("ended by signal %1").arg(outcome.exitCode)
                                     : QStringLiteral("exit %1").arg(outcome.exitCode);
    if (!outcome.signalsSent.isEmpty())
        ending += QStringLiteral(" (sent %1)").arg(outcome.signalsSent.join(QStringLiteral(", ")));
    // A run cut short by the recorder tells nothing; the old file stays.
    if (outcome.timedOut) {
        say(QStringLiteral("%1: killed on timeout after %2 lines, nothing written")
                .arg(situation)
                .arg(outcome.lines.size()));
        return false;
    }
    QStringList text{QStringLiteral("# %1 %2, %3").arg(m_version, what, ending)};
    for (const QString &line : thinned(outcome.lines))
        text << placeholders.apply(line);

    const QString path = QDir(m_outDir).filePath(QStringLiteral("%1-%2.txt").arg(m_version, situation));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(QStringLiteral("cannot write ") + path);
        return false;
    }
    file.write((text.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    say(QStringLiteral("%1: %2 lines of %3, %4").arg(path).arg(text.size() - 1).arg(outcome.lines.size()).arg(ending));
    return true;
}

bool Recorder::record(const QString &situation)
{
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    if (situation == u"clean")
        ok = clean();
    else if (situation == u"http503")
        ok = http503();
    else if (situation == u"outage")
        ok = outage();
    else if (situation == u"efbig")
        ok = efbig();
    else if (situation == u"enospc")
        ok = enospc();
    else if (situation == u"range416")
        ok = range416();
    else if (situation == u"usage")
        ok = usage();
    else if (situation == u"mergefail")
        ok = mergefail();
    else if (situation == u"unavailable")
        ok = unavailable();
    else
        say(QStringLiteral("no situation called ") + situation);
    say(QStringLiteral("  %1 took %2 s").arg(situation).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return ok;
}

bool Recorder::clean()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    const Outcome outcome = download(*s, 120000);
    return write(QStringLiteral("clean"), QStringLiteral("two-stream download"), outcome, s->placeholders);
}

bool Recorder::http503()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    MediaServer &server = *s->server;
    // Slow enough that the spell of 503 falls in the middle.
    server.setThrottle(1024 * 1024);
    bool refused = false;
    Watch watch;
    watch.tick = [&] {
        if (!refused && server.bodyBytesServed() > m_dash.totalBytes / 3) {
            refused = true;
            server.refuseFor(3);
        }
        return false;
    };
    const Outcome outcome = download(*s, 120000, watch);
    return write(QStringLiteral("http503"), QStringLiteral("two-stream download with 3 s of HTTP 503"), outcome,
        s->placeholders);
}

bool Recorder::outage()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    MediaServer &server = *s->server;
    server.setThrottle(1024 * 1024);
    // A connection reset mid-fragment; while yt-dlp sleeps before its retry
    // no connection is open, and the server goes away for 4 s. Taken away
    // under an open connection that has sent its headers, yt-dlp gives the
    // fragment up ("Did not get any data blocks"), hence one fragment at a time.
    enum { before, cut, offline, back } phase = before;
    QElapsedTimer since;
    Watch watch;
    watch.tick = [&] {
        if (phase == before && server.bodyBytesServed() > m_dash.totalBytes / 4) {
            server.cutConnectionAfter(16 * 1024);
            phase = cut;
        } else if (phase == offline && since.elapsed() > 4000) {
            server.setOnline(true);
            phase = back;
        }
        return false;
    };
    watch.line = [&](const QString &line) {
        if (phase == cut && line.startsWith(QStringLiteral("Sleeping "))) {
            server.setOnline(false);
            phase = offline;
            since.start();
        }
        return false;
    };
    const Outcome outcome = download(*s, 150000, watch, 1);
    return write(QStringLiteral("outage"),
        QStringLiteral("two-stream download, one fragment at a time, with a connection reset and 4 s of "
                       "refused connections"),
        outcome, s->placeholders);
}

bool Recorder::efbig()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    // Room for a quarter of the media: the first stream's file fills up.
    if (!s->tools->setWriteLimit(m_dash.totalBytes / 4)) {
        say(QStringLiteral("cannot set the write limit"));
        return false;
    }
    const Outcome outcome = download(*s, 120000);
    return write(QStringLiteral("efbig"),
        QStringLiteral("two-stream download with a file size limit of a quarter of the media"), outcome,
        s->placeholders);
}

bool Recorder::enospc()
{
    // A real full disk: the download folder is a tmpfs smaller than the media.
    constexpr qint64 room = 3 * 1024 * 1024;
    if (m_dash.totalBytes <= room) {
        say(QStringLiteral("enospc: the media fits in %1 bytes").arg(room));
        return false;
    }
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    const QByteArray target = QFile::encodeName(s->folder);
    const QByteArray options = "size=" + QByteArray::number(room);
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
        say(QStringLiteral("enospc: cannot mount a tmpfs on %1 (%2); needs root")
                .arg(s->folder, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const Outcome outcome = download(*s, 120000);
    // Whatever happened, the mount goes before the folder does.
    for (int tries = 0; ::umount2(target.constData(), 0) != 0 && errno == EBUSY && tries < 50; ++tries)
        QThread::msleep(200);
    return write(
        QStringLiteral("enospc"), QStringLiteral("two-stream download into a 3 MiB tmpfs"), outcome, s->placeholders);
}

bool Recorder::range416()
{
    // A 416 to a resumed fragment or file passes without a word from yt-dlp
    // (it asks again for the whole and starts over, or takes the file as
    // done). It reports one only for a byte range lying wholly past the end
    // of the file, as in an HLS playlist promising more than the server
    // holds: the second of its two fragments starts where the file ends.
    QTemporaryDir served;
    const QString clip = QDir(m_progressive.folder).filePath(m_progressive.entry);
    const qint64 size = QFileInfo(clip).size();
    QFile playlist(served.filePath(QStringLiteral("playlist.m3u8")));
    if (!served.isValid() || !QFile::copy(clip, served.filePath(QStringLiteral("clip.mp4")))
        || !playlist.open(QIODevice::WriteOnly)
        || playlist.write(QStringLiteral("#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:5\n"
                                         "#EXT-X-PLAYLIST-TYPE:VOD\n"
                                         "#EXTINF:5.0,\n#EXT-X-BYTERANGE:%1@0\nclip.mp4\n"
                                         "#EXTINF:5.0,\n#EXT-X-BYTERANGE:50000@%2\nclip.mp4\n"
                                         "#EXT-X-ENDLIST\n")
                              .arg(size / 2)
                              .arg(size)
                              .toUtf8())
            < 0) {
        say(QStringLiteral("cannot make the playlist"));
        return false;
    }
    playlist.close();
    auto s = scene(served.path(), QStringLiteral("playlist.m3u8"));
    if (!s)
        return false;
    // Fragment retries never end: stopped as the app stops, after the third.
    int retries = 0;
    Watch watch;
    watch.line = [&](const QString &line) { return line.contains(QStringLiteral("Retrying")) && ++retries >= 3; };
    const Outcome outcome = download(*s, 60000, watch);
    return write(QStringLiteral("range416"),
        QStringLiteral("HLS fragment byte range starting at the end of the served file (HTTP 416)"), outcome,
        s->placeholders);
}

bool Recorder::usage()
{
    // The real yt-dlp, not the stand-in: the options only newer releases
    // know stay on the command line.
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    const burb::DownloadJob job = dashJob(s->folder, burb::JobState::downloading);
    const Outcome outcome = run(ToolHome::realYtDlp(), downloadArguments(*s, job), environment(*s), 60000);
    return write(QStringLiteral("usage"), QStringLiteral("app command line given to the installed yt-dlp itself"),
        outcome, s->placeholders);
}

bool Recorder::mergefail()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    // The app hands yt-dlp the tool home's folder as --ffmpeg-location; its
    // ffmpeg becomes the real one on a disk that fills while merging. Ignored
    // in the shell, SIGXFSZ stays ignored in ffmpeg, which then sees EFBIG.
    const QString ffmpeg = s->tools->binDir() + QStringLiteral("/ffmpeg");
    QFile::remove(ffmpeg);
    QFile script(ffmpeg);
    if (!script.open(QIODevice::WriteOnly)
        || script.write(QStringLiteral("#!/bin/sh\ntrap '' XFSZ\nulimit -f 64\nexec '%1' \"$@\"\n")
                            .arg(ToolHome::realFfmpeg().value_or(QStringLiteral("/usr/bin/ffmpeg")))
                            .toUtf8())
            < 0) {
        say(QStringLiteral("cannot write ") + ffmpeg);
        return false;
    }
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const Outcome outcome = download(*s, 120000);
    return write(QStringLiteral("mergefail"),
        QStringLiteral("two-stream download, ffmpeg limited to 32 KiB files so the merge fails"), outcome,
        s->placeholders);
}

bool Recorder::unavailable()
{
    auto s = scene(m_dash.folder, m_dash.entry);
    if (!s)
        return false;
    // The server has no such file: 404.
    if (!s->tools->setTarget(s->server->url(QStringLiteral("gone/manifest.mpd")))) {
        say(QStringLiteral("cannot route the link"));
        return false;
    }
    // The app's analysis command line.
    const QStringList arguments = burb::YtDlpCommand::analysis(dashJob(s->folder, burb::JobState::downloading).url,
        QStringLiteral("none"), burb::ToolPaths::runtimeArgs(s->tools->context()));
    const Outcome outcome = run(s->tools->ytDlpPath(), arguments, environment(*s), 60000);
    return write(QStringLiteral("unavailable"), QStringLiteral("analysis of a link the server answers 404"), outcome,
        s->placeholders);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList wanted;
    QString outDir = QStringLiteral(BURB_TRANSCRIPTS_DIR);
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--out" && i + 1 < arguments.size())
            outDir = arguments.at(++i);
        else
            wanted << arguments.at(i);
    }
    if (wanted.isEmpty())
        wanted = Recorder::situations();

    Recorder recorder(outDir);
    if (!recorder.prepare())
        return 2;
    int failed = 0;
    for (const QString &situation : std::as_const(wanted)) {
        if (!recorder.record(situation))
            ++failed;
    }
    return failed ? 1 : 0;
}
