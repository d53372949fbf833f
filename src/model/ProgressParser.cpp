#include "ProgressParser.h"

#include <QRegularExpression>

#include <array>
#include <charconv>

namespace burb::ProgressParser {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The number written just before the '%' at `percent` ("45.3" of "45.3%"),
// as the pattern below would take it; none when the text there is no number.
std::optional<double> numberBefore(const QString &line, qsizetype percent)
{
    qsizetype start = percent;
    while (start > 0 && isDigit(line.at(start - 1)))
        --start;
    if (start == percent)
        return std::nullopt;
    qsizetype integerEnd = percent; // without a fraction, the digits are the integer
    if (start >= 2 && line.at(start - 1) == u'.' && isDigit(line.at(start - 2))) {
        integerEnd = start - 1;
        start = integerEnd;
        while (start > 0 && isDigit(line.at(start - 1)) && integerEnd - start < 3)
            --start;
    } else {
        start = std::max(start, percent - 3);
    }
    std::array<char, 64> text{};
    const qsizetype length = percent - start;
    if (length >= qsizetype(text.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < length; ++i)
        text[size_t(i)] = char(line.at(start + i).unicode());
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
    if (error != std::errc() || end != text.data() + length)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> percentage(const QString &line)
{
    if (!line.contains(QLatin1String("[download]")))
        return std::nullopt;
    // Nearly every line is "[download]  45.3% of …": read at the first '%'
    // without the pattern, which only a line unlike that needs.
    std::optional<double> value;
    if (const qsizetype percent = line.indexOf(u'%'); percent > 0)
        value = numberBefore(line, percent);
    if (!value) {
        static const QRegularExpression pattern(QStringLiteral("(\\d{1,3}(?:\\.\\d+)?)%"));
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        const QString matched = match.captured(0);
        bool ok = false;
        value = matched.left(matched.size() - 1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (*value < 0.0 || *value > 100.0)
        return std::nullopt;
    return *value / 100.0;
}

} // namespace burb::ProgressParser
