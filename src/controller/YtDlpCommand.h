#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "model/DownloadJob.h"

namespace burb::YtDlpCommand {

// yt-dlp expands shell variables ($NAME, ${NAME}) in --paths and --output,
// and "$$" is no escape. Every "$" is therefore written as a reference to this
// variable, which the child's environment sets to "$"; the expansion is a
// single pass, so what it yields is never expanded again.
inline constexpr char16_t dollarVariable[] = u"BURBLET_DOLLAR";

// The range yt-dlp accepts for --concurrent-fragments, with a sane ceiling.
inline constexpr qint64 minFragments = 1;
inline constexpr qint64 maxFragments = 16;

// A text that yt-dlp's variable expansion turns back into `text`.
QString literalForExpansion(const QString &text);

// The tools' options for yt-dlp, their paths written for its variable expansion.
QStringList runtime(const QStringList &runtimeArgs);

// The full download command line for the job, the link last after "--".
QStringList download(const DownloadJob &job, const QStringList &runtimeArgs);

// The metadata query for a link: one JSON document of the best video and
// audio, nothing downloaded; the link last after "--".
QStringList analysis(const QString &link, const QString &cookiesBrowser, const QStringList &runtimeArgs);

// The flat listing of a list: one JSON document of its name and videos, none
// of them read further; the link last after "--".
QStringList playlist(const QString &link, const QString &cookiesBrowser, const QStringList &runtimeArgs);

// The environment the download runs in: `base` plus the "$" variable.
QProcessEnvironment environment(QProcessEnvironment base);

} // namespace burb::YtDlpCommand
