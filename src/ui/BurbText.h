#pragma once

#include <QLabel>

namespace burb {

// A label that keeps its whole text and shows as much of it as fits in at
// most `maxLines` lines, shortened with an ellipsis (recomputed on resize).
// Its accessible name is always the whole text.
class BurbText : public QLabel {
    Q_OBJECT
public:
    BurbText(const QFont &font, const QColor &colour, int maxLines = 1, Qt::TextElideMode elide = Qt::ElideRight,
        QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    void setColour(const QColor &colour);
    void setSelectable(bool selectable);
    // Show the whole text as the tooltip too.
    void setTipIsText(bool on);

    // The text as laid out for a width, lines joined by '\n'.
    QString layoutFor(int width) const;
    // The same for any text and font: wrapped at words (or anywhere when a
    // word is too long), the last allowed line shortened.
    static QString layoutText(
        const QString &text, const QFont &font, int width, int maxLines, Qt::TextElideMode elide = Qt::ElideRight);

    // A fixed box instead of one that fits the lines shown: this high, or
    // as high as `maxLines` lines of its font when they need more room.
    void setBoxHeight(int height);

    // What a copy of the selection gives: the whole original text when the
    // selection holds the whole shown text or our line breaks and ellipsis,
    // else the selected part (a piece of one line, as in the original).
    QString copyText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void relayout();
    void fitBox();
    void syncFocus();
    int heightFor(int lines) const;
    // The lines the text may take now: at most maxLines, and no more than its box holds.
    int linesAllowed() const;

    QString m_full;
    int m_maxLines;
    Qt::TextElideMode m_elide;
    bool m_tipIsText = false;
    int m_boxHeight = 0; // 0: no fixed box
};

} // namespace burb
