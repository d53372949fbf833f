#pragma once

#include <QString>

#include "model/YtDlpEvent.h"

// Why yt-dlp failed, in the user's words: for the job's line and for the
// link analysis, which both quote it.
namespace burb::FailureWords {

// The reason in the user's words; empty for a failure Burblet does not know,
// whose own line is shown instead.
QString reason(const YtDlpFailure &failure);
// The known reason, or the beginning of yt-dlp's own first line, ending in
// «…» when it was cut; empty when none.
QString reasonOrLine(const YtDlpFailure &failure);

} // namespace burb::FailureWords
