#pragma once

#include <QString>

#include "tools/LaunchFailure.h"

// The fixed sentences about the tools, each written once: for the job's
// line, the footer and the word beside the link.
namespace burb::ToolWords {

// "Не найден yt-dlp"
QString missing(const QString &tool);
// "Не найден yt-dlp. Проверь установку инструментов в README."
QString missingWithHelp(const QString &tool);
// "yt-dlp устарел (версия X, нужна 2025.11.12 или новее)"
QString outdated(const QString &version);
// "yt-dlp давно не обновлялся (версия X)"; with `newest`, "… — вышел yt-dlp Y"
QString stale(const QString &version, const QString &newest = {});
// Even the newest stable release fails with YouTube's change: the nightly
// builds are offered with the button's title.
QString nightlyOffer(const QString &version);
QString useNightly();
// Why a program could not be run: "файл не найден", …
QString launchWhy(LaunchFailure::Kind kind, const QString &platformText);

} // namespace burb::ToolWords
