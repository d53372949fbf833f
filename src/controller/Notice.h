#pragma once

#include <QString>

#include <optional>

#include "model/YtDlpEvent.h"

namespace burb {

// The footer's word on what just happened, as a value: the window words it.
struct Notice {
    enum class Kind : quint8 {
        ready,
        interruptedFound,   // the last run left a download running
        loadingList,        // the saved list is still being read
        stopFirst,          // a second download was asked for while one runs
        stopping,
        downloading,        // detail: the video's title
        finished,
        damaged,            // the partial files are bad; only starting over helps
        waitingForRetry,    // a retry's pause; failure: what it waits out
        stoppedCanContinue,
        paused,             // a wait (room, folder, network) was stopped
        toolMissing,        // detail: the tool's name
        ytDlpOutdated,      // detail: the version found
        failure,            // failure: what yt-dlp reported, in the window's words
        saveFailed,         // detail: why the state file could not be written
    };
    Kind kind = Kind::ready;
    QString detail;
    std::optional<YtDlpFailure> failure;

    static Notice of(Kind kind, QString detail = {}) { return {kind, std::move(detail), std::nullopt}; }
    static Notice of(const YtDlpFailure &why) { return {Kind::failure, {}, why}; }
    static Notice retry(const YtDlpFailure &why) { return {Kind::waitingForRetry, {}, why}; }
    bool operator==(const Notice &) const = default;
};

} // namespace burb
