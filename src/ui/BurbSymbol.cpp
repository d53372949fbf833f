/*
 * Paints a tinted symbol over the whole widget through BurbTheme, which keeps rendered pixmaps, so
 * a repaint seldom renders the SVG again.
 */
#include "BurbSymbol.h"

#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

BurbSymbol::BurbSymbol(const QString &name, const QColor &colour, int size, QWidget *parent)
    : QWidget(parent), m_name(name), m_colour(colour), m_size(size)
{
    setFixedSize(size, size);
}

void BurbSymbol::setSymbol(const QString &name, const QColor &colour)
{
    // A caller may repeat the same symbol on every refresh without causing a repaint.
    if (name == m_name && colour == m_colour)
        return;
    m_name = name;
    m_colour = colour;
    update();
}

void BurbSymbol::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BurbTheme::drawSymbol(p, m_name, m_colour, QRectF(rect()));
}

} // namespace burb
