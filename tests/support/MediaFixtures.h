#pragma once

#include <QString>
#include <QStringList>

#include "model/DownloadJob.h"
#include "model/Result.h"

namespace burbtest {

// A media presentation on disk, ready to be served by MediaServer.
struct MediaFixture {
    QString folder;        // the folder to serve
    QString entry;         // the file a link should lead to, relative to the folder
    QStringList files;     // every file, relative to the folder
    qint64 totalBytes = 0; // all files together: what one full download fetches
};

// Fixtures are made with ffmpeg on first use and cached in the build tree
// (BURB_FIXTURES_CACHE), so only the first test run pays for them. Several
// test processes may ask at once: each builds in a private folder and the
// first to finish publishes it with a rename.

// 40 s of 640x360 H.264 and 48 kHz AAC as DASH with separate video and audio
// representations, 2 s segments (20 of each) and a SegmentTemplate manifest;
// `entry` is "manifest.mpd".
burb::Result<MediaFixture> dashFixture();

// 10 s of 640x360 H.264 and AAC in one MP4 with the index at the front;
// `entry` is "clip.mp4".
burb::Result<MediaFixture> progressiveFixture();

// The job of a link that the test bed's yt-dlp serves from the DASH fixture,
// downloading into `folder`, as a run in `state` left it.
burb::DownloadJob dashJob(const QString &folder, burb::JobState state);

// Where fixtures are cached.
QString fixtureCacheDir();

} // namespace burbtest
