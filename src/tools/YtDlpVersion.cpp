#include "YtDlpVersion.h"

#include <QRegularExpression>

namespace burb {

std::optional<YtDlpVersion> YtDlpVersion::parse(const QString &output)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\s*((\\d{4})\\.(\\d{2})\\.(\\d{2})(?:\\.\\d+)?)\\s*\\z"));
    const auto match = pattern.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return YtDlpVersion{match.captured(1), date};
}

} // namespace burb
