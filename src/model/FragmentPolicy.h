#pragma once

#include <QtGlobal>

#include <optional>

namespace burb::FragmentPolicy {

// How many fragments yt-dlp fetches at once, from the size estimate.
qint64 count(std::optional<qint64> estimatedBytes);

} // namespace burb::FragmentPolicy
