#pragma once

#include <QString>

#include <optional>

namespace burb {

// Why yt-dlp failed or retries, as far as it changes what Burblet does or says.
struct YtDlpFailure {
    enum class Kind {
        none,
        noSpace,        // "[Errno 28] No space left on device"
        fileTooLarge,   // "[Errno 27] File too large": the file system's limit
        quota,          // "[Errno 122] Disk quota exceeded"
        usage,          // yt-dlp refused its command line
        rangeRefused,   // HTTP 416 to a resumed request
        postprocessing, // merging or converting the streams failed
        unavailable,    // the video is not there (private, removed, 404): `unavailable` says why
        http,           // another HTTP status from the server
        network,        // no connection, or one that broke off
        other,
        // Failures that cannot pass in a minute: each is retried at its own pace.
        siteChange,        // YouTube changed and this yt-dlp no longer copes: a newer one is needed
        botCheck,          // "Sign in to confirm you're not a bot": cookies of a signed-in browser help
        rateLimited,       // YouTube limits this address (or account) for up to an hour
        nameTooLong,       // "[Errno 36] File name too long" for the folder's file system
        cookiesUnreadable, // the browser's cookies could not be read (open database, keyring, platform)
        brokenFile,        // the finished file lacks a part (a stream much shorter than the others)
    };
    // Why a video is unavailable, as far as YouTube says.
    enum class Unavailable : quint8 { unknown, privateVideo, removed, membersOnly, notInCountry, ageRestricted };

    Kind kind = Kind::none;
    int httpStatus = 0;          // http and rangeRefused
    std::optional<int> fragment; // the fragment yt-dlp retries, when it names one
    QString option;              // usage: the option yt-dlp does not know
    Unavailable unavailable = Unavailable::unknown;
    QString text;                // the line without its "ERROR: " mark

    // The most of yt-dlp's own line a status quotes, in characters, from its beginning.
    static constexpr qsizetype quotedLength = 200;

    // The write of a file failed: what is on disk may end in half a fragment.
    bool isWriteFailure() const { return kind == Kind::noSpace || kind == Kind::fileTooLarge || kind == Kind::quota; }
    // No retry in a minute can help: the kinds retried at their own slower pace.
    bool isSlow() const { return kind == Kind::botCheck || kind == Kind::rateLimited || kind == Kind::unavailable; }
    bool operator==(const YtDlpFailure &) const = default;
};

// One stream's progress line: "[download]  45.3% of ~100.00MiB at 1.00MiB/s ETA 00:50 (frag 3/40)".
struct StreamProgress {
    double fraction = 0.0;            // 0…1
    std::optional<double> totalBytes; // the stream's size
    bool estimated = false;           // the size is yt-dlp's estimate ("~")
    std::optional<double> bytesPerSecond;
    std::optional<int> secondsLeft;
    std::optional<int> fragment;  // k of "(frag k/n)"
    std::optional<int> fragments; // n of "(frag k/n)"
    bool operator==(const StreamProgress &) const = default;
};

// What one line of yt-dlp's output says.
struct YtDlpEvent {
    enum class Kind {
        other,             // nothing Burblet acts on
        formats,           // "[info] …: Downloading 1 format(s): A+B": `streams` streams
        destination,       // a stream's file begins: `path`
        alreadyDownloaded, // `path` is whole already; `streamFile` when it is one of the streams
        progress,          // `progress`
        merging,           // the streams are being merged into `path`
        sleeping,          // yt-dlp waits `seconds` in its own retry
        retrying,          // yt-dlp retries at once or after a sleep: `failure` says why
        error,             // an error line: `failure`
    };

    Kind kind = Kind::other;
    StreamProgress progress;
    int streams = 0;
    QString path;
    bool streamFile = false;
    double seconds = 0.0;
    YtDlpFailure failure;

    bool operator==(const YtDlpEvent &) const = default;
};

} // namespace burb
