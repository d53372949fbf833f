#pragma once

#include <QString>

namespace burb {

// Why a job rests, so that the window can offer what helps without reading
// the message.
enum class JobReason {
    none,
    stoppedByUser,
    interrupted,    // the app ended while it ran
    toolMissing,    // yt-dlp, ffmpeg or deno is not found
    ytDlpOutdated,  // too old for the command line
    commandRefused, // yt-dlp refused the command line
    folderUnavailable,
    launchFailed,
    fileTooLarge,    // bigger than the folder's file system allows
    badRecord,       // the saved job is not one Burblet would have written
    crashedAtResume, // the app crashed twice while resuming it at start
    maybeNotAlone,   // no lock could show that this is the only running copy
};

// The job's reasons as the state file keeps them: the reason it rests for,
// and whether its partial files are known to be damaged, which outlasts
// later pauses until the job starts over or finishes.
struct JobReasons {
    JobReason rest = JobReason::none;
    bool damagedPartials = false;

    bool isEmpty() const { return rest == JobReason::none && !damagedPartials; }
    bool operator==(const JobReasons &) const = default;

    // "toolMissing", "damagedPartials", "toolMissing+damagedPartials"; empty
    // when there is nothing to say.
    QString raw() const;
    // Unknown words read as none, so a newer file still opens.
    static JobReasons fromRaw(QStringView raw);
};

} // namespace burb
