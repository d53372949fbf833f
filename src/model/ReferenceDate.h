#pragma once

#include <QtGlobal>

namespace burb::ReferenceDate {

// Dates are stored as seconds (with fraction) since 2001-01-01 00:00:00 UTC,
// the epoch the state file has always used.
constexpr double unixOffsetSeconds = 978307200.0;

inline double fromUnixMilliseconds(qint64 ms)
{
    return double(ms) / 1000.0 - unixOffsetSeconds;
}
double now();

} // namespace burb::ReferenceDate
