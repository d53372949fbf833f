#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace burb::Graphemes {

qsizetype count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString first(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    // A character is at least one code unit: a short text is whole.
    if (text.size() <= n)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        pos = next;
    }
    return text.left(pos);
}

QString last(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    // A character is at least one code unit: a short text is whole. This
    // spares the boundary finder on almost every output line.
    if (text.size() <= n)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype pos = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous == -1 || pos == 0)
            return text;
        pos = previous;
    }
    return text.mid(pos);
}

} // namespace burb::Graphemes
