#include "BurbSymbolButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

BurbSymbolButton::BurbSymbolButton(
    const QString &symbolName, const QColor &colour, int size, const QString &tip, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbolName), m_colour(colour), m_size(size)
{
    setToolTip(tip);
    setAccessibleName(tip);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the button, but a click does not take focus from the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BurbSymbolButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BurbSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDown() ? 0.7 : 1.0);
    BurbTheme::drawSymbol(
        p, m_symbol, m_colour, QRectF((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size));
    // Reached with Tab, it shows where the keyboard is, like the other buttons.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Replaces the pressed or normal opacity set above, so the ring looks the same in both
        // states.
        p.setOpacity(0.8);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(BurbTheme::green(), 1.5));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace burb
