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

// Removes what yt-dlp made for the download but a finished file: partial
// files, finished streams and the merge's temporary file, for a start from
// nothing. Returns how many went.
int removeAllButFinished(const QString &folder, const QString &outputBase);

// After a failed write: removes the partial files of the stream written to
// `destination` when it is fragmented (a ".ytdl" beside its ".part"), since
// its last fragment may be half written and a resume appends after it. A
// plain download resumes from its ".part"'s size and loses nothing, so it
// stays. True when something was removed.
bool removeBrokenStream(const QString &destination);

// Removes the fragment files of the download ("….part-Frag7", "….part-Frag7.part"),
// keeping each stream's ".part" and ".ytdl": after a kill, a fragment that
// was in flight is fetched again rather than trusted. Returns how many went.
int removeFragments(const QString &folder, const QString &outputBase);

// Removes one fragment's partial files of the stream written to
// `destination`, so that yt-dlp fetches that fragment anew.
void removeFragment(const QString &destination, int fragment);

} // namespace burb::PartialFiles
