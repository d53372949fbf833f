/*
 * Builds an output file name base from a video's title and id. The title is cleaned, trimmed and
 * cut, in that order, and the id is filtered down to ASCII letters, digits, "-" and "_".
 */
#include "FileName.h"

#include "model/Graphemes.h"
#include "model/TextTrim.h"

namespace burb::FileName {

namespace {

// Tab to carriage return and U+0085 are control characters by category, so the separator test
// below would miss them.
bool isTrimmedSpace(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85)
        return true;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

} // namespace

QString safeBase(const QString &title, const QString &id)
{
    static const QString unsafe = QStringLiteral("/:\\?*\"<>|\n\r\t");
    QString cleaned = title;
    for (QChar &c : cleaned) {
        if (unsafe.contains(c))
            c = QLatin1Char(' ');
    }
    QString titlePart = Graphemes::first(trimmedWhere(cleaned, isTrimmedSpace), 120);
    if (titlePart.isEmpty())
        titlePart = QStringLiteral("YouTube video");

    QString idPart;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool keep
            = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (keep)
            idPart.append(c);
        // Counts kept characters only; dropped ones do not use up the 30.
        if (idPart.size() == 30)
            break;
    }
    return titlePart + QStringLiteral(" [") + idPart + QLatin1Char(']');
}

} // namespace burb::FileName
