#pragma once

// Shared by the screenshot and benchmark programs: a throw-away home folder
// with stand-in tools, and waiting on the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include "tools/ToolPaths.h"

namespace burbbench {

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0. Events are processed between tests, which lets timers and signals of this thread
// make it true.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

inline void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// home/.local/bin holds yt-dlp (prints video.json for the metadata query, a
// progress line and then waits for a download; `--version` prints `version`),
// ffmpeg and deno; nothing else is searched.
struct FakeTools {
    QTemporaryDir root;
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString bin() const { return root.filePath(QStringLiteral("home/.local/bin")); }

    explicit FakeTools(const QByteArray &videoJson,
        const QByteArray &progressLine = "[download]  45.0% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)",
        const QByteArray &version = "2026.12.01")
    {
        QDir().mkpath(bin());
        QFile json(QDir(bin()).filePath(QStringLiteral("video.json")));
        json.open(QIODevice::WriteOnly);
        json.write(videoJson);
        json.close();
        writeExecutable(QDir(bin()).filePath(QStringLiteral("yt-dlp")),
            "#!/bin/sh\n"
            "[ \"$1\" = --version ] && { echo "
                + version
                + "; exit 0; }\n"
            "for a in \"$@\"; do\n"
            "  if [ \"$a\" = \"--dump-single-json\" ]; then /bin/cat '"
                + QFile::encodeName(bin())
                + "/video.json'; exit 0; fi\n"
                  "done\n"
                  "echo '[download] Destination: video.f0.mp4'\n"
                  "echo '"
                + progressLine
                + "'\n"
                  "exec /bin/sleep 120\n");
        writeExecutable(QDir(bin()).filePath(QStringLiteral("ffmpeg")), "#!/bin/sh\nexit 0\n");
        writeExecutable(QDir(bin()).filePath(QStringLiteral("deno")), "#!/bin/sh\nexit 0\n");
    }

    burb::ToolPaths::Context context() const
    {
        QProcessEnvironment env;
        // This folder is not created here, so PATH leads to no installed tools; the scripts call
        // cat and sleep by full path for the same reason.
        env.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("nothing")));
        return {home(), {}, env};
    }
};

} // namespace burbbench
