#pragma once

#include <optional>

#include "model/DownloadJob.h"

namespace burb::SavedJobCheck {

// Why a job read back from the state file must not run. A file edited or
// damaged by hand must not send yt-dlp to another link or write outside the
// job's folder. The values are saved with the job: never renumber them.
enum class Problem { notAVideoLink = 1, nameLeavesFolder = 2, folderNotAbsolute = 3 };

// None when the job may run.
std::optional<Problem> problem(const DownloadJob &job);

} // namespace burb::SavedJobCheck
