#pragma once

#include <QString>
#include <QStringList>

namespace burb::PartialFiles {

// The unfinished files of one download in its folder: "<outputBase>.…" with
// ".part" in the name (the stream and its fragments) or ending in ".ytdl".
// Finished streams and the finished file are not among them.
QStringList find(const QString &folder, const QString &outputBase);

// Removes them; returns how many were removed.
int remove(const QString &folder, const QString &outputBase);

// Removes every file of the download but a finished one: partial files and
// finished streams alike, for a start from nothing. Returns how many went.
int removeAllButFinished(const QString &folder, const QString &outputBase);

// True for a yt-dlp error line from merging or converting the streams.
bool isPostprocessingFailure(const QString &errorLine);

// True for a yt-dlp error line that says a file could not be written (a full
// disk, a file size or quota limit): the partial stream may then end in a
// half-written fragment that a resume would keep.
bool isWriteFailure(const QString &errorLine);

} // namespace burb::PartialFiles
