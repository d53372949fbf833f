/*
 * Appends JSON strings and numbers to the end of the caller's buffer. appendString turns UTF-16
 * into UTF-8 in a single pass, with escapes where needed, while appendNumber hands whole values to
 * appendInteger. Commas, brackets and keys' colons are left to the caller.
 */
#include "CompactJson.h"

#include <QLocale>

#include <cmath>

namespace burb::CompactJson {

namespace {

char hexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 0xf];
}

char *writeEscape(char *cursor, char16_t unit)
{
    *cursor++ = '\\';
    *cursor++ = 'u';
    *cursor++ = hexDigit(unit >> 12);
    *cursor++ = hexDigit(unit >> 8);
    *cursor++ = hexDigit(unit >> 4);
    *cursor++ = hexDigit(unit);
    return cursor;
}

// The escapes written as a backslash and a letter; other controls get \u00XX.
char shortEscape(char16_t unit)
{
    switch (unit) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

} // namespace

void appendString(QByteArray &out, QStringView text)
{
    // Six bytes per UTF-16 unit is the most any unit takes (\uXXXX).
    const qsizetype start = out.size();
    // Reserving the worst case, plus two quotes, lets the loop write through a bare pointer
    // without checking for room.
    out.resize(start + 6 * text.size() + 2);
    char *cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t unit = *src++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                *cursor++ = char(unit);
                continue;
            }
            if (const char letter = shortEscape(unit)) {
                *cursor++ = '\\';
                *cursor++ = letter;
            } else {
                cursor = writeEscape(cursor, unit);
            }
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && src != end && QChar::isLowSurrogate(*src)) {
            // The pair is consumed together: D83D DE00 is U+1F600 and becomes the four bytes F0 9F
            // 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, *src++);
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else {
            // Only the unpaired surrogate is consumed; the unit after it is read on its own in the
            // next round.
            cursor = writeEscape(cursor, unit);
        }
    }
    *cursor++ = '"';
    // For "ab" 14 bytes were reserved and 4 written; the rest is cut off.
    out.truncate(cursor - out.constData());
}

void appendInteger(QByteArray &out, qint64 value)
{
    // Digits from the end; 20 covers the sign and 19 digits of any qint64.
    char digits[20];
    char *cursor = digits + sizeof digits;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart and a signed
    // negation would overflow.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // The test comes last so that 0 still writes one digit.
    do {
        *--cursor = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--cursor = '-';
    out.append(cursor, digits + sizeof digits - cursor);
}

void appendNumber(QByteArray &out, double value)
{
    // QJsonValue keeps such a double as an integer, so it is written as one.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // The range check comes before the cast, which is undefined for values outside qint64. NaN
    // fails the comparison and reaches the null below; 3.0 is written as 3.
    if (std::abs(value) <= exactLimit && value == std::trunc(value)) {
        appendInteger(out, qint64(value));
        return;
    }
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace burb::CompactJson
