#pragma once

#include <QString>

#include <optional>

namespace burb {

enum class JobState { paused, downloading, retrying, finished };

QString rawValue(JobState state);
// Exactly the four raw values, case-sensitive; anything else gives no state.
std::optional<JobState> jobStateFromRaw(const QString &raw);

} // namespace burb
