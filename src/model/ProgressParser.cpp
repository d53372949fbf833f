/*
 * Finds the first percentage in a download line and returns it as a fraction.
 */
#include "ProgressParser.h"

#include <QRegularExpression>

namespace burb::ProgressParser {

std::optional<double> percentage(const QString &line)
{
    if (!line.contains(QLatin1String("[download]")))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("(\\d{1,3}(?:\\.\\d+)?)%"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // The whole match includes the percent sign, so its last character is cut off: "45.3%" becomes
    // "45.3" and then 0.453.
    const QString matched = match.captured(0);
    bool ok = false;
    const double value = matched.left(matched.size() - 1).toDouble(&ok);
    // Three digits allow up to 999, so the range needs its own test.
    if (!ok || value < 0.0 || value > 100.0)
        return std::nullopt;
    return value / 100.0;
}

} // namespace burb::ProgressParser
