#pragma once

#include <QString>

#include <optional>

#include "model/YtDlpEvent.h"

namespace burb::StatusText {

// Which part of the download a progress line is about.
enum class Part { video, audio, whole };

// Sizes and speeds in the units and decimal separator of the texts' language:
// "45,3 МиБ", "100 МиБ" in Russian, "45.3 MiB" in English.
QString bytes(double count);
// "0:50", "1:02:03".
QString duration(int seconds);

// The job's line while a stream downloads:
// "Видео: 45 % из 100 МиБ · 1,0 МиБ/с · ещё 0:50".
QString progress(Part part, const StreamProgress &progress);
QString merging();

// The reason in the user's words; empty for a failure Burblet does not know,
// whose own line is shown instead.
QString reason(const YtDlpFailure &failure);
// The known reason, or yt-dlp's own line shortened; empty when none.
QString reasonOrLine(const YtDlpFailure &failure);

// "Сбой (код N). Новая попытка через P с. Попыток без ограничений. Причина: …";
// no code: yt-dlp said success but left no file.
QString retry(std::optional<int> code, int pauseSeconds, const YtDlpFailure &lastError);
// Added when the stream cut by a failed write starts over.
QString streamStartsOver();
// yt-dlp waits in its own retry.
QString ytDlpSleeping(const YtDlpFailure &why, double seconds);

// The fixed sentences of a job's life.
QString waiting();
QString connecting();
QString attempt(const QString &what, qint64 number);
QString finished();
QString stopping();
QString stopped();
QString stoppedWhileWaiting();
QString interrupted();
QString crashedAtResume();
QString maybeNotAlone();
QString startingOver();
QString networkBack();
QString waitingForRoom();
QString roomAgain();
QString fragmentStuck(int fragment);
QString damaged();
QString badRecord(const QString &problem);
// The folder's file system (its type, as "vfat") cannot hold the file.
QString fileTooLarge(const QString &fileSystem);
QString refused(const YtDlpFailure &usage);
QString folderUnavailable(const QString &why);
QString folderAway(const QString &folder);
QString folderBack();
QString launchFailed(const QString &why);

} // namespace burb::StatusText
