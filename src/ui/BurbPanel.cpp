/*
 * Stores a radius and a fill colour and hands them to the theme, which paints the panel across the
 * whole widget.
 */
#include "BurbPanel.h"

#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

BurbPanel::BurbPanel(qreal radius, const QColor &fill, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(fill)
{
}

void BurbPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BurbTheme::paintPanel(p, QRectF(rect()), m_radius, m_fill);
}

} // namespace burb
