#pragma once

#include <QString>

namespace burb::Graphemes {

// Counting in user-perceived characters, so that a cut never splits a flag,
// an accented letter or an emoji sequence.
qsizetype count(const QString &text);
QString first(const QString &text, qsizetype n);
QString last(const QString &text, qsizetype n);

} // namespace burb::Graphemes
