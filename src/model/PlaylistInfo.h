#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "model/Result.h"
#include "model/VideoInfo.h"

namespace burb {

// One video of a list, as yt-dlp's flat listing names it.
struct PlaylistEntry {
    QString id;
    QString title; // empty when the listing gave none
    QString url;   // always a link to this one video
    QString uploader;
    std::optional<double> duration;

    // What a job needs of the video; a missing title reads as the video's id does.
    VideoInfo video() const;

    bool operator==(const PlaylistEntry &) const = default;
};

// A list read with yt-dlp's flat listing: its name and its videos in order.
struct PlaylistInfo {
    QString id;
    QString title; // empty when the listing gave none
    QString uploader;
    QList<PlaylistEntry> entries;

    // Reads the JSON document of `--flat-playlist --dump-single-json`.
    // Entries without a usable video id, or that are lists themselves, are
    // left out. Fails with the JSON reader's message for text that is not
    // JSON, with BurbError::invalidMetadata for a document that is no list.
    static Result<PlaylistInfo> fromJSON(const QByteArray &bytes);

    bool operator==(const PlaylistInfo &) const = default;
};

} // namespace burb
