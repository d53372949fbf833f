#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace burb {

// How many lines BurbText::layoutText gives a text in at most two lines of a
// width, for one font. The list sizes every row before it can paint, so
// plain Latin, Cyrillic and Greek text is measured from cached glyph
// advances and pair kernings; other text, and text within a point of the
// edge, is laid out.
class BurbLineCounter {
public:
    explicit BurbLineCounter(const QFont &font);

    const QFont &font() const { return m_font; }
    // Height of that many lines, as the row draws them.
    int height(int lines) const;
    int lines(const QString &text, int width) const;
    // The count layoutText gives, without the shortcut.
    int laidOutLines(const QString &text, int width) const;
    // Remembers a count found by laying the text out; true when it differs
    // from what lines() said.
    bool correct(const QString &text, int width, int laidOut) const;

private:
    std::optional<qreal> estimate(const QString &text, qreal stopAbove) const;
    int slotOf(char16_t c) const;
    qreal kerning(int a, int b) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    int m_lineSpacing = 0;
    int m_leading = 0;
    // Characters get small numbers on first sight; advances and pair
    // kernings are kept in flat tables by those numbers.
    mutable std::vector<quint16> m_slots; // by character, 1-based; 0: none yet
    mutable std::vector<QChar> m_chars;
    mutable std::vector<qreal> m_advances;
    mutable std::vector<qreal> m_kernings; // m_capacity × m_capacity; NaN: not measured
    mutable int m_capacity = 0;
    // Counts found by layout that the shortcut got wrong, for one width.
    mutable QHash<QString, int> m_corrections;
    mutable int m_correctionsWidth = -1;
};

// Paints one row of the sheet: state symbol, title and message, percentage.
class BurbJobDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BurbJobDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int rowGap = 7;

private:
    int textWidth(int rowWidth) const;

    BurbLineCounter m_titles;
    BurbLineCounter m_messages;
    int m_percentWidth;
};

} // namespace burb
