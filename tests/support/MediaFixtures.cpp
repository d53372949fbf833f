/*
 * Produces small media files by running ffmpeg over its synthetic test picture and tone, and
 * describes the result for a server to offer. Each public fixture function builds an argument list
 * and hands it to one caching routine, which returns at once when the entry file is already in the
 * cache. Otherwise it encodes in a work folder named after the process, checks the outcome and
 * renames the folder into place, so that a reader never finds a half-written fixture under the
 * final name. Failures come back as errors that carry ffmpeg's own output.
 */
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cstdio>

namespace burbtest {

namespace {

QString ffmpegPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/ffmpeg") : found;
}

MediaFixture describe(const QString &folder, const QString &entry)
{
    MediaFixture fixture;
    fixture.folder = folder;
    fixture.entry = entry;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        fixture.files << QDir(folder).relativeFilePath(path);
        fixture.totalBytes += QFileInfo(path).size();
    }
    // Directory iteration has no fixed order; sorting makes the list the same on each run.
    fixture.files.sort();
    return fixture;
}

// Runs ffmpeg in a private folder and publishes it as `name` in the cache.
burb::Result<MediaFixture> cached(const QString &name, const QString &entry, const QStringList &ffmpegArguments)
{
    const QString cache = fixtureCacheDir();
    const QString finalDir = QDir(cache).filePath(name);
    // Only the entry's presence is checked, not the arguments that made it. Changed arguments
    // therefore need a new `name`, or the old files keep being returned.
    if (QFileInfo::exists(QDir(finalDir).filePath(entry)))
        return describe(finalDir, entry);

    if (!QDir().mkpath(cache))
        return burb::Error::platform(QStringLiteral("cannot create ") + cache);
    // For process 1234 this is ".dash-v1.1234". It lies inside the cache so that the rename below
    // stays on one file system, where it is a single step.
    const QString work
        = QDir(cache).filePath(QStringLiteral(".%1.%2").arg(name).arg(QCoreApplication::applicationPid()));
    // An earlier process with the same id may have left its folder behind.
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        return burb::Error::platform(QStringLiteral("cannot create ") + work);

    QProcess ffmpeg;
    // The output names in the arguments are relative, so they land in the work folder.
    ffmpeg.setWorkingDirectory(work);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(ffmpegPath(), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + ffmpegArguments);
    if (!ffmpeg.waitForStarted(30000) || !ffmpeg.waitForFinished(300000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(ffmpeg.readAll());
        QDir(work).removeRecursively();
        return burb::Error::platform(
            QStringLiteral("ffmpeg failed for %1: %2 %3").arg(name, ffmpeg.errorString(), output));
    }
    if (!QFileInfo::exists(QDir(work).filePath(entry))) {
        QDir(work).removeRecursively();
        return burb::Error::platform(QStringLiteral("ffmpeg made no ") + entry);
    }
    // Another process may have published the same fixture meanwhile; theirs wins.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(finalDir).constData()) != 0)
        QDir(work).removeRecursively();
    // A failed rename is no error by itself, because a folder with content cannot be replaced.
    // What counts is whether the entry is in place now, whoever put it there.
    if (!QFileInfo::exists(QDir(finalDir).filePath(entry)))
        return burb::Error::platform(QStringLiteral("cannot publish ") + finalDir);
    return describe(finalDir, entry);
}

QStringList testSource(int seconds)
{
    // Both sources are endless, so -t, placed after the inputs, sets the length of the output. A
    // key frame every 50 frames at 25 frames per second falls every 2 s, matching the segment
    // duration in dashFixture(); turning off scene-cut detection keeps extra ones from shifting
    // that rhythm.
    return {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000", "-t", QString::number(seconds), "-map", "0:v", "-map", "1:a", "-c:v",
        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "50", "-keyint_min", "50", "-sc_threshold", "0",
        "-c:a", "aac"};
}

} // namespace

QString fixtureCacheDir()
{
#ifdef BURB_FIXTURES_CACHE
    return QStringLiteral(BURB_FIXTURES_CACHE);
#else
    // Without the build's definition the cache is shared by all builds that use the same temporary
    // folder.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("burblet-fixtures"));
#endif
}

burb::Result<MediaFixture> dashFixture()
{
    QStringList arguments = testSource(40);
    arguments << "-b:v"
              << "1000k"
              << "-b:a"
              << "128k"
              << "-f"
              << "dash"
              << "-seg_duration"
              << "2"
              << "-use_template"
              << "1"
              << "-use_timeline"
              << "0"
              << "-adaptation_sets"
              << "id=0,streams=v id=1,streams=a"
              << "manifest.mpd";
    return cached(QStringLiteral("dash-v1"), QStringLiteral("manifest.mpd"), arguments);
}

burb::Result<MediaFixture> progressiveFixture()
{
    QStringList arguments = testSource(10);
    arguments << "-b:v"
              << "800k"
              << "-b:a"
              << "96k"
              << "-movflags"
              << "+faststart"
              << "clip.mp4";
    return cached(QStringLiteral("progressive-v1"), QStringLiteral("clip.mp4"), arguments);
}

burb::DownloadJob dashJob(const QString &folder, burb::JobState state)
{
    burb::DownloadJob job;
    // The id is new on each call, so two jobs for one folder stay distinct, while the remaining
    // fields depend only on the arguments.
    job.id = QUuid::createUuid();
    job.url = QStringLiteral("https://www.youtube.com/watch?v=burbDash01");
    // The same id stands in the link and in outputBase; change the three together.
    job.videoID = QStringLiteral("burbDash01");
    job.title = QStringLiteral("Лягушки в пруду");
    job.folderPath = folder;
    job.outputBase = QStringLiteral("Лягушки в пруду [burbDash01]");
    job.cookiesBrowser = QStringLiteral("none");
    job.concurrentFragments = 4;
    job.state = state;
    job.progress = 0.0;
    job.attempts = 1;
    job.lastMessage = QStringLiteral("[download] Destination: ") + job.outputBase + QStringLiteral(".f0.mp4");
    job.createdAt = 7.6e8;
    return job;
}

} // namespace burbtest
