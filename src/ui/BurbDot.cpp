/*
 * Draws an antialiased circle that fills the widget, whose fixed size is the diameter.
 */
#include "BurbDot.h"

#include <QPainter>

namespace burb {

BurbDot::BurbDot(int diameter, const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
{
    setFixedSize(diameter, diameter);
}

void BurbDot::setColour(const QColor &colour)
{
    // The same colour again costs no repaint, so callers may set it freely.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void BurbDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(QRectF(rect()));
}

} // namespace burb
