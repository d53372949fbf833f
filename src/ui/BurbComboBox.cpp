/*
 * Replaces the style's painting of the closed combo box with a rounded panel, the current text and
 * a chevron, while QComboBox keeps handling the list and the input.
 */
#include "BurbComboBox.h"

#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

BurbComboBox::BurbComboBox(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // paintEvent picks its own colours for the closed field; this palette is for the list that
    // drops down.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, BurbTheme::surface());
    pal.setColor(QPalette::Window, BurbTheme::surface());
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Highlight, BurbTheme::edge());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
}

QSize BurbComboBox::sizeHint() const
{
    // The width still follows the entries; only the height is fixed.
    return {QComboBox::sizeHint().width(), 28};
}

void BurbComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BurbTheme::paintPanel(
        p, QRectF(rect()), 7, BurbTheme::inset(), hasFocus() ? BurbTheme::green().darker(130) : BurbTheme::edge());
    const int chevron = 8;
    // At a width of 150 the text gets 150 - 10 - 8 - 18 = 114, from x = 10 to 124, and the chevron
    // is centred at 136, so elided text stops short of it.
    const QRectF textRect(10, 0, width() - 10 - chevron - 18, height());
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::white) : BurbTheme::soft());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(currentText(), Qt::ElideRight, int(textRect.width())));
    // An up-down chevron, as on a menu button.
    const qreal cx = width() - 10 - chevron / 2.0, cy = height() / 2.0;
    p.setPen(QPen(BurbTheme::soft(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(cx - 3.5, cy - 2), QPointF(cx, cy - 5.5), QPointF(cx + 3.5, cy - 2)}));
    p.drawPolyline(QPolygonF({QPointF(cx - 3.5, cy + 2), QPointF(cx, cy + 5.5), QPointF(cx + 3.5, cy + 2)}));
}

} // namespace burb
