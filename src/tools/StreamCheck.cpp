#include "StreamCheck.h"

#include <algorithm>

namespace burb::StreamCheck {

namespace {
// "00:00:37.994000000", as Matroska tags a stream's length.
double clockSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    bool h = false, m = false, s = false;
    const double value = parts[0].toDouble(&h) * 3600 + parts[1].toDouble(&m) * 60 + parts[2].toDouble(&s);
    return h && m && s ? value : -1;
}
} // namespace

QStringList arguments(const QString &file)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("stream=duration:stream_tags=DURATION"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
        QStringLiteral("--"), file};
}

std::optional<QList<double>> durations(const QString &output)
{
    QList<double> found;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        double seconds = -1;
        // The container's own length, or Matroska's per-stream tag.
        for (const QString &field : line.split(QLatin1Char(','))) {
            bool ok = false;
            const double plain = field.toDouble(&ok);
            if (ok && plain > 0)
                seconds = plain;
            else if (field.contains(QLatin1Char(':')))
                seconds = std::max(seconds, clockSeconds(field));
        }
        if (seconds > 0)
            found << seconds;
    }
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool whole(const QList<double> &durations, double tolerance)
{
    if (durations.isEmpty())
        return true;
    const auto [shortest, longest] = std::minmax_element(durations.begin(), durations.end());
    return *longest - *shortest <= tolerance;
}

} // namespace burb::StreamCheck
