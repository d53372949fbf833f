#pragma once

#include <QString>

#include <optional>

#include "model/DownloadJob.h"

namespace burb::SavedJobCheck {

// Why a job read back from the state file must not run, in the user's words;
// none when it may. A file edited or damaged by hand must not send yt-dlp to
// another link or write outside the job's folder.
std::optional<QString> problem(const DownloadJob &job);

} // namespace burb::SavedJobCheck
