/*
 * Draws eight fixed spokes whose opacity follows a step counter, which a 100 ms timer advances, so
 * a full turn takes 0.8 s. Showing the widget starts the timer and hiding it stops it; the step is
 * kept, so the turn resumes where it stopped.
 */
#include "BurbSpinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace burb {

BurbSpinner::BurbSpinner(const QColor &colour, int size, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_size(size)
{
    setFixedSize(size, size);
}

void BurbSpinner::paintEvent(QPaintEvent *)
{
    // Eight spokes, the brightest one moving round.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const qreal outer = m_size / 2.0 - 1, inner = outer * 0.45;
    for (int i = 0; i < 8; ++i) {
        // Steps since the bright spoke passed this one; adding 8 keeps the remainder from going
        // negative. At step 1, spoke 1 has age 0 and alpha 1.0, spoke 0 has 0.89 and spoke 2, age
        // 7, has 0.23.
        const int age = (m_step - i + 8) % 8;
        QColor colour = m_colour;
        colour.setAlphaF(float(1.0 - age * 0.11));
        p.setPen(QPen(colour, std::max(1.5, m_size / 8.0), Qt::SolidLine, Qt::RoundCap));
        const qreal angle = i * M_PI / 4;
        p.drawLine(c + QPointF(std::cos(angle), std::sin(angle)) * inner,
            c + QPointF(std::cos(angle), std::sin(angle)) * outer);
    }
}

void BurbSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(100, this);
}

void BurbSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BurbSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % 8;
    update();
}

} // namespace burb
