#pragma once

#include <QString>

namespace burb {

// The text without the characters that `strip` accepts at either end.
template <typename Predicate> QString trimmedWhere(const QString &text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace burb
