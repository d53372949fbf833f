#include "YtDlpVersion.h"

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

int YtDlpVersion::compare(const YtDlpVersion &a, const YtDlpVersion &b)
{
    if (a.date != b.date)
        return a.date < b.date ? -1 : 1;
    const auto patch = [](const QString &text) { return text.count(QLatin1Char('.')) >= 3 ? text.section(QLatin1Char('.'), 3).toInt() : 0; };
    return patch(a.text) - patch(b.text);
}

} // namespace burb
