#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "ui/FailureWords.h"
#include "model/JobStatus.h"
#include "model/YtDlpEvent.h"

namespace burb {
struct DownloadJob;
}

// The one place a job's status becomes words, in the language of the moment:
// for the progress card, the strip, the sheet, the notifications and the
// state file's "lastMessage".
namespace burb::StatusText {

using Part = JobStatus::Part;

// The status in words; empty for none.
QString of(const JobStatus &status);
// A job's line: its saved message when it has no typed status, else of(status).
QString of(const DownloadJob &job);

// Sizes and speeds in the units and decimal separator of the texts' language:
// "45,3 МиБ", "100 МиБ" in Russian, "45.3 MiB" in English.
QString bytes(double count);
// "0:50", "1:02:03".
QString duration(int seconds);

// The job's line while a stream downloads:
// "Видео: 45 % из 100 МиБ · 1,0 МиБ/с · ещё 0:50".
QString progress(Part part, const StreamProgress &progress);
QString merging();

using FailureWords::reason;
using FailureWords::reasonOrLine;

// "Сбой (код N). Новая попытка через P с. Попыток без ограничений. Причина: …";
// no code: yt-dlp said success but left no file. A slow kind (a bot check, a
// rate limit, an unavailable video) says its reason and counts down to `due`.
QString retry(std::optional<int> code, int pauseSeconds, const YtDlpFailure &lastError, double due = 0.0);
// The status's line counts down and wants a fresh look every second.
bool countsDown(const JobStatus &status);
// The clock countdowns read (the scheduler's seconds); the wall clock unless replaced.
void setClock(std::function<double()> now);

} // namespace burb::StatusText
