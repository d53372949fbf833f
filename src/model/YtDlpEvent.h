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
        unavailable,    // the video is not there (private, removed, 404)
        http,           // another HTTP status from the server
        network,        // no connection, or one that broke off
        other,
    };

    Kind kind = Kind::none;
    int httpStatus = 0;          // http and rangeRefused
    std::optional<int> fragment; // the fragment yt-dlp retries, when it names one
    QString option;              // usage: the option yt-dlp does not know
    QString text;                // the line without its "ERROR: " mark

    // The write of a file failed: what is on disk may end in half a fragment.
    bool isWriteFailure() const { return kind == Kind::noSpace || kind == Kind::fileTooLarge || kind == Kind::quota; }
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
