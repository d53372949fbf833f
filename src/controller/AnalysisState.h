#pragma once

#include <QString>

#include <optional>

#include "model/YtDlpEvent.h"
#include "tools/LaunchFailure.h"

namespace burb {

// Where the analysis of the link in the field stands, as a value: the window
// words it.
struct AnalysisState {
    enum class Kind : quint8 {
        invitation,    // the field is empty
        awaitingLink,  // the text is not a link to one YouTube video
        listLink,      // the link is a list page: the list is read instead (PlaylistReader)
        preparing,     // waiting for a pause in typing
        reading,       // yt-dlp reads the video's details
        found,
        failed,        // failure: what yt-dlp said, when it said anything
        launchFailed,  // launch: why yt-dlp could not be run
        ytDlpMissing,
        ytDlpOutdated, // detail: the version found
    };
    Kind kind = Kind::invitation;
    std::optional<YtDlpFailure> failure;
    LaunchFailure launch;
    QString detail;

    bool operator==(const AnalysisState &) const = default;
};

} // namespace burb
