/*
 * Turns the version output into a text and a date, and words the messages about an old release.
 */
#include "YtDlpVersion.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace burb {

std::optional<YtDlpVersion> YtDlpVersion::parse(const QString &output)
{
    // Anchored at both ends, so extra text around the version is refused; only white space, such
    // as the final newline, may surround it.
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\s*((\\d{4})\\.(\\d{2})\\.(\\d{2})(?:\\.\\d+)?)\\s*\\z"));
    const auto match = pattern.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    // The patch number stays in the text only: "2026.08.19.1" gives the date 2026-08-19. Digits
    // that form no real date, as in "2026.02.30", are refused below.
    const QDate date(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return YtDlpVersion{match.captured(1), date};
}

QString YtDlpVersion::outdatedText() const
{
    return QCoreApplication::translate("YtDlpVersion", "yt-dlp устарел (версия %1, нужна %2 или новее)")
        .arg(text, firstSupportedText());
}

QString YtDlpVersion::staleText() const
{
    return QCoreApplication::translate("YtDlpVersion", "yt-dlp давно не обновлялся (версия %1)").arg(text);
}

} // namespace burb
