#pragma once

#include <QString>

#include <optional>

namespace burb::ProgressParser {

// The completed fraction (0…1) from one yt-dlp "[download]" line, if it has one.
std::optional<double> percentage(const QString &line);

} // namespace burb::ProgressParser
