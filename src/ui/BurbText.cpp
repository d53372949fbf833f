#include "BurbText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace burb {

BurbText::BurbText(const QFont &font, const QColor &colour, int maxLines, Qt::TextElideMode elide, QWidget *parent)
    : QLabel(parent), m_maxLines(std::max(1, maxLines)), m_elide(elide)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setColour(colour);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QLabel resets height-for-width on every text change, so a wrapping
    // label sets its own fixed height from the lines it shows instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // One line to start with; for a single-line label relayout never changes this height.
    setFixedHeight(heightFor(1));
}

void BurbText::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isNull())
        return;
    m_full = text;
    setAccessibleName(text);
    if (m_tipIsText)
        setToolTip(text);
    syncFocus();
    updateGeometry();
    relayout();
}

void BurbText::setColour(const QColor &colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    setPalette(pal);
}

void BurbText::setSelectable(bool selectable)
{
    // By the keyboard too: Tab reaches it, Shift with the arrows or Ctrl+A
    // selects, Ctrl+C copies.
    setTextInteractionFlags(
        selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    syncFocus();
}

// Nothing to select, nothing to stop at.
void BurbText::syncFocus()
{
    if (textInteractionFlags() & Qt::TextSelectableByKeyboard)
        setFocusPolicy(m_full.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void BurbText::setTipIsText(bool on)
{
    m_tipIsText = on;
    setToolTip(on ? m_full : QString());
}

QString BurbText::copyText() const
{
    const QString selected = selectedText();
    if (selected.isEmpty())
        return QString();
    const QString shown = QLabel::text();
    // With "one two three" shown as "one tw…", selecting "one" copies "one", while "tw…" copies
    // everything. The last test catches pieces changed by trimming or by replaced line breaks,
    // which do not occur in the original.
    if (selected == shown || selected.contains(QLatin1Char('\n')) || selected.contains(QChar(0x2026))
        || !m_full.contains(selected))
        return m_full;
    return selected;
}

void BurbText::keyPressEvent(QKeyEvent *event)
{
    // Handled before QLabel, which would copy the shown text with its ellipsis and added breaks.
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        QGuiApplication::clipboard()->setText(copyText());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void BurbText::contextMenuEvent(QContextMenuEvent *event)
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction *copy
        = menu.addAction(tr("Копировать"), this, [this] { QGuiApplication::clipboard()->setText(copyText()); });
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelectedText());
    menu.addAction(tr("Копировать весь текст"), this, [this] { QGuiApplication::clipboard()->setText(m_full); })
        ->setObjectName(QStringLiteral("copyAllAction"));
    menu.exec(event->globalPos());
    event->accept();
}

QString BurbText::layoutFor(int width) const
{
    return layoutText(m_full, font(), width, linesAllowed(), m_elide);
}

int BurbText::linesAllowed() const
{
    if (m_boxHeight == 0)
        return m_maxLines;
    const QFontMetrics fm(font());
    const int room = contentsRect().height() + fm.leading();
    return std::clamp(room / std::max(1, fm.lineSpacing()), 1, m_maxLines);
}

QString BurbText::layoutText(const QString &text, const QFont &font, int width, int maxLines, Qt::TextElideMode elide)
{
    const QFontMetrics fm(font);
    width = std::max(1, width);
    if (maxLines <= 1) {
        QString single = text;
        single.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return fm.elidedText(single, elide, width);
    }
    // The lines are ours to break: the text's own breaks are spaces.
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, shortened.
            const QString rest = flowing.mid(line.textStart()).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << flowing.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void BurbText::setBoxHeight(int height)
{
    m_boxHeight = std::max(1, height);
    fitBox();
    relayout();
}

// A font whose lines are taller than the box was drawn for gets a taller
// box, the same for every text: the lines are never cut at the bottom, and
// what stands below does not move as the text changes.
void BurbText::fitBox()
{
    if (m_boxHeight > 0)
        setFixedHeight(std::max(m_boxHeight, heightFor(m_maxLines)));
}

void BurbText::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange) {
        fitBox();
        relayout();
    }
}

int BurbText::heightFor(int lines) const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // The last line needs no leading below it: 3 lines with spacing 18 and leading 2 take 52
    // pixels plus margins.
    return lines * fm.lineSpacing() - fm.leading() + m.top() + m.bottom();
}

QSize BurbText::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    QString single = m_full;
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Asks for room for the whole text on one line, with 2 pixels to spare; the height is the one
    // already fixed.
    return {fm.horizontalAdvance(single) + 2 + m.left() + m.right(), height()};
}

QSize BurbText::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // A small minimum lets the window shrink below the text's width, and the label then shortens
    // the text.
    return {fm.horizontalAdvance(QStringLiteral("W…W")) + m.left() + m.right(), height()};
}

void BurbText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void BurbText::relayout()
{
    const QString shown = layoutFor(contentsRect().width());
    if (shown != QLabel::text())
        QLabel::setText(shown);
    if (m_maxLines > 1 && m_boxHeight == 0) {
        const int wanted = heightFor(int(shown.count(QLatin1Char('\n'))) + 1);
        if (wanted != height())
            setFixedHeight(wanted);
    }
}

} // namespace burb
