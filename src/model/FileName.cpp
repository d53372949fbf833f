#include "FileName.h"

#include <QTextBoundaryFinder>

#include <limits>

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

// The first graphemes of `text`, at most `count` of them, `bytes` bytes in
// UTF-8 and `units` code units in UTF-16 (QString's own).
QString firstFitting(const QString &text, qsizetype count, qsizetype bytes, qsizetype units)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype used = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        used += QStringView(text).mid(end, next - end).toUtf8().size();
        if (used > bytes || next > units)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString safeBase(const QString &title, const QString &id, NameRoom room)
{
    static const QString unsafe = QStringLiteral("/:\\?*\"<>|");
    QString cleaned = title;
    for (QChar &c : cleaned) {
        // A control character (BEL, ESC, …) makes no name on FAT and exFAT.
        if (unsafe.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }

    QString idPart;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool keep
            = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (keep)
            idPart.append(c);
        if (idPart.size() == 30)
            break;
    }
    const QString tail = QStringLiteral(" [") + idPart + QLatin1Char(']');
    const qsizetype bytes = qsizetype(room.bytes) - suffixReserve - tail.toUtf8().size();
    // yt-dlp's suffixes are ASCII: as many units as bytes.
    const qsizetype units
        = room.units > 0 ? qsizetype(room.units) - suffixReserve - tail.size() : std::numeric_limits<qsizetype>::max();
    QString titlePart = firstFitting(trimmedWhere(cleaned, isTrimmedSpace), 120, bytes, units);
    if (titlePart.isEmpty())
        titlePart = firstFitting(QStringLiteral("YouTube video"), 120, bytes, units);
    return titlePart + tail;
}

} // namespace burb::FileName
