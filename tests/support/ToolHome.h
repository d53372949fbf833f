#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include "model/Result.h"
#include "tools/ToolPaths.h"

namespace burbtest {

// A temporary home folder set up like a user's who installed the tools in
// ~/.local/bin, the first folder ToolPaths searches. Its yt-dlp is a stand-in
// that sends yt-dlp to a local MediaServer instead of the video service:
//
//   - the link after "--" is replaced by the target URL (by default one URL
//     for every link; route() sends links containing a given text elsewhere);
//   - options the installed yt-dlp does not know are left out together with
//     their value (found from `yt-dlp --help` at install time, among the
//     options the app passes that only newer releases have);
//   - everything else passes unchanged, and the stand-in then execs the real
//     yt-dlp, so signals reach yt-dlp itself;
//   - every call's arguments, as the app gave them, are appended to a log
//     that calls() reads back.
//
// deno, ffmpeg and ffprobe in the same folder are links to the real ones, so
// the app finds all three tools there.
//
//     burbtest::ToolHome tools;
//     QVERIFY(tools.install(server.url(fixture.entry)).ok());
//     const auto context = tools.context(); // for ToolPaths::find and friends
class ToolHome {
public:
    // `ytDlp` is the program the stand-in hands over to; the real one by default.
    explicit ToolHome(QString ytDlp = realYtDlp());
    // The home's folder is named after `nameTemplate` (QTemporaryDir's form,
    // "burb-$HOME-XXXXXX" say) in the temporary folder.
    ToolHome(QString ytDlp, const QString &nameTemplate);

    // Writes the stand-in and the links. Fails when a real tool is missing.
    burb::Result<void> install(const QString &targetUrl);
    // Changes the default target; links already routed keep their route.
    burb::Result<void> setTarget(const QString &targetUrl);
    // Sends links whose text contains `linkPart` (a video id, say) to `url`.
    burb::Result<void> route(const QString &linkPart, const QString &url);

    QString home() const;
    QString binDir() const;    // home()/.local/bin
    QString ytDlpPath() const; // the stand-in
    // Options the stand-in leaves out for the installed yt-dlp.
    QStringList droppedOptions() const { return m_dropped; }
    // Home is the temporary one; bins and environment are the system's.
    burb::ToolPaths::Context context() const;
    // Files yt-dlp writes may grow to about this size and no further, as on
    // a full disk; no value lifts the limit. False when it cannot be set.
    bool setWriteLimit(std::optional<qint64> bytes);
    // The argument lists of every call so far, oldest first.
    QList<QStringList> calls() const;

    // BURB_YTDLP when it names a program, else the system's.
    static QString realYtDlp();
    static std::optional<QString> realDeno();
    static std::optional<QString> realFfmpeg();
    static std::optional<QString> realFfprobe();

private:
    burb::Result<void> writeShim();
    // The same stand-in as a single-file program like the release's: the
    // real one's modules with a __main__ of its own that does what the
    // shell stand-in does, so the app sees (and may unpack) a release.
    burb::Result<void> writeZipShim();

    QTemporaryDir m_dir;
    QString m_ytDlp;
    QString m_target;
    QList<QPair<QString, QString>> m_routes;
    QStringList m_dropped;
    bool m_installed = false;
};

} // namespace burbtest
