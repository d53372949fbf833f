#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

#include "model/YtDlpEvent.h"

namespace burb {

// What a job is doing, or why it rests, as a value: the one source of truth
// below the window, which alone turns it into words. Small kinds are held
// inline; figures and texts live in a shared payload that only the kinds
// which have them allocate, so a long history of finished jobs stays small.
class JobStatus {
public:
    enum class Kind : quint8 {
        none, // no typed status: the job's saved message says it
        waiting,
        connecting, // an attempt begins: attempt(), cause()
        progress,   // part(), progress()
        merging,
        failing,       // yt-dlp reported failure() in a running attempt
        retrying,      // exitCode(), pauseSeconds(), failure(), streamStartsOver(), seconds(): when due
        ytDlpSleeping, // yt-dlp waits seconds() in its own retry, for failure()
        restarting,    // Burblet ends the child on purpose: cause()
        waitingForRoom,   // number(): MiB the rest of the download needs free
        waitingForFolder, // detail(): the folder
        finished,
        startingOver,
        // Rests.
        stopped,
        stoppedWhileWaiting,
        interrupted,       // the app ended while it ran
        toolMissing,       // detail(): the tool's name
        ytDlpOutdated,     // detail(): the version found
        commandRefused,    // failure(): yt-dlp's usage error
        folderUnavailable, // number(): a FolderProblem::Kind; detail(): the path (saved before: why, in words)
        launchFailed,      // number(): a LaunchFailure::Kind; detail(): the system's words for "other"
        fileTooLarge,      // detail(): the folder's file system type, may be empty
        badRecord,         // number(): a SavedJobCheck::Problem
        crashedAtResume,   // the app crashed twice while resuming it at start
        maybeNotAlone,     // no lock could show that this is the only running copy
        damaged,           // the same merge failure again: only starting over helps
        nameRefused,       // the folder refused the file's name as too long; detail(): yt-dlp's line
        queued,            // waits its turn after the download that runs
    };

    // What brought an attempt or a restart about.
    enum class Cause : quint8 { none, networkBack, roomAgain, folderBack, fragmentStuck, stalled, throttled, woke };
    // Which part of the download a progress is about.
    enum class Part : quint8 { video, audio, whole };

    JobStatus() = default;
    explicit JobStatus(Kind kind) : m_kind(kind) { }

    static JobStatus connecting(qint64 attempt, Cause cause = Cause::none, int fragment = 0);
    static JobStatus restarting(Cause cause, int fragment = 0);
    static JobStatus progressOf(Part part, const StreamProgress &progress);
    static JobStatus failing(const YtDlpFailure &failure);
    // No code: yt-dlp said success but left no file.
    // `due`: when the next attempt starts, on the scheduler's clock (a long
    // pause counts down to it); 0: not told.
    static JobStatus retrying(std::optional<int> exitCode, int pauseSeconds, const YtDlpFailure &failure,
        bool streamStartsOver, double due = 0.0);
    static JobStatus ytDlpSleeping(const YtDlpFailure &failure, double seconds);
    static JobStatus commandRefused(const YtDlpFailure &usage);
    static JobStatus badRecord(int problem);
    static JobStatus launchFailed(int why, const QString &platformText);
    static JobStatus folderUnavailable(int why, const QString &path);
    static JobStatus waitingForRoom(qint64 neededMiB);
    static JobStatus withDetail(Kind kind, const QString &detail);

    Kind kind() const { return m_kind; }
    Cause cause() const { return m_cause; }
    Part part() const { return m_part; }
    qint64 attempt() const { return m_attempt; }
    // The fragment that was stuck, the pause in seconds, the problem or why a launch failed.
    int number() const { return m_number; }
    int pauseSeconds() const { return m_number; }
    std::optional<int> exitCode() const { return m_hasCode ? std::optional<int>(m_code) : std::nullopt; }
    bool streamStartsOver() const { return m_flag; }
    const StreamProgress &progress() const;
    const YtDlpFailure &failure() const;
    double seconds() const;
    const QString &detail() const;

    // A kind with nothing beside it: its words are always the same.
    bool isPlain() const
    {
        return !m_payload && m_cause == Cause::none && !m_flag && !m_hasCode && m_number == 0 && m_attempt == 0
            && m_part == Part::video;
    }
    // The job rests: no child and nothing scheduled will move it on.
    bool isRest() const { return m_kind >= Kind::stopped; }

    // The compact form the state file keeps in "status", e.g.
    // "retrying;code=1;pause=5;fail=http;http=403"; empty for none.
    QString raw() const;
    // Unknown kinds read as none; unknown fields are passed over.
    static JobStatus fromRaw(QStringView raw);

    // The "reason" key of earlier files: "toolMissing", "damagedPartials",
    // "toolMissing+damagedPartials"; empty when there is nothing to say.
    QString reasonRaw(bool damagedPartials) const;
    // The rest a "reason" names (its kind alone), and whether it marks damaged partial files.
    static JobStatus fromReasonRaw(QStringView raw, bool *damagedPartials);

    bool operator==(const JobStatus &other) const;

private:
    struct Payload {
        StreamProgress progress;
        YtDlpFailure failure;
        double seconds = 0.0;
        QString detail;
        bool operator==(const Payload &) const = default;
    };
    Payload &payload();

    Kind m_kind = Kind::none;
    Cause m_cause = Cause::none;
    Part m_part = Part::video;
    bool m_flag = false;
    bool m_hasCode = false;
    int m_code = 0;
    int m_number = 0;
    qint64 m_attempt = 0;
    std::shared_ptr<Payload> m_payload; // never changed once a factory has filled it
};

// Turns a status into the words of the moment; supplied by the window, so
// that the state file's "lastMessage" stays readable for earlier versions.
using StatusWords = std::function<QString(const JobStatus &)>;

} // namespace burb
