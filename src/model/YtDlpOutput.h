#pragma once

#include <QString>

#include "model/YtDlpEvent.h"

namespace burb::YtDlpOutput {

// The one place that reads yt-dlp's words: every output line becomes a typed
// event, and nothing else in the application looks at the text.
YtDlpEvent classify(const QString &line);

// What an error or retry text says went wrong.
YtDlpFailure failure(const QString &text);

// The line without the terminal's colour and cursor codes.
QString withoutTerminalCodes(const QString &line);

} // namespace burb::YtDlpOutput
