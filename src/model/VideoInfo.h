#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "model/Result.h"

namespace burb {

// What the application knows about one analysed video.
struct VideoInfo {
    QString id;
    QString title;
    QString uploader;
    std::optional<double> duration;
    std::optional<QString> thumbnail;
    std::optional<qint64> estimatedBytes;

    // Reads yt-dlp's single-video JSON. Fails with the JSON reader's message
    // for text that is not JSON, with BurbError::invalidMetadata otherwise.
    static Result<VideoInfo> fromJSON(const QByteArray &bytes);

    // NaN never equals anything, as for plain doubles.
    bool operator==(const VideoInfo &other) const = default;
};

} // namespace burb
