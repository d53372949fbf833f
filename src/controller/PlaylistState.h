#pragma once

#include <QString>

#include <optional>

#include "model/YtDlpEvent.h"
#include "tools/LaunchFailure.h"

namespace burb {

// Where the reading of a list stands, as a value: the window words it.
struct PlaylistState {
    enum class Kind : quint8 {
        none,    // no list asked for
        waiting, // waiting for a pause in typing
        reading, // yt-dlp lists the videos
        found,
        failed,       // failure: what yt-dlp said, when it said anything
        launchFailed, // launch: why yt-dlp could not be run
        ytDlpMissing,
        ytDlpOutdated, // detail: the version found
    };
    Kind kind = Kind::none;
    std::optional<YtDlpFailure> failure;
    LaunchFailure launch;
    QString detail;

    bool operator==(const PlaylistState &) const = default;
};

} // namespace burb
