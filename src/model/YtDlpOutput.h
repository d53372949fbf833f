#pragma once

#include <QString>

#include "model/YtDlpEvent.h"

namespace burb::YtDlpOutput {

// The one place that reads yt-dlp's words: every output line becomes a typed
// event. Elsewhere a failure's text is only quoted to the user or compared
// whole (the same merge failure again), and the analysis takes the JSON
// document as it comes.
YtDlpEvent classify(const QString &line);

// What an error or retry text says went wrong.
YtDlpFailure failure(const QString &text);

// The line without the terminal's colour and cursor codes.
QString withoutTerminalCodes(const QString &line);

} // namespace burb::YtDlpOutput
