#include "LiquidGauge.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

#include "BurbTheme.h"
#include "ReferenceDate.h"

namespace burb {

namespace {
constexpr int frameMs = 50;
constexpr qreal cornerRadius = 12;

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

QString accessibleLabel(double progress)
{
    return QStringLiteral("Загружено %1 процентов").arg(BurbTheme::percent(progress));
}
} // namespace

LiquidGauge::LiquidGauge(QWidget *parent) : QWidget(parent), m_clock([] { return ReferenceDate::now(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(1);
    setAccessibleName(accessibleLabel(0));
}

void LiquidGauge::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    setAccessibleName(accessibleLabel(progress));
    update();
}

void LiquidGauge::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
    update();
}

double LiquidGauge::liquidWidth(double progress, double width)
{
    if (!(progress >= 0)) // also NaN
        return 0;
    if (progress < 1)
        return progress * width;
    return width;
}

LiquidGauge::Bubble LiquidGauge::bubble(int k, double w, double h, double t)
{
    const double span = std::max(32.0, w + 32.0);
    const double golden = k * 0.61803398875;
    const double frac = golden - std::floor(golden);
    const double travelled = frac * span + (19.0 + 4.2 * (k % 5)) * t;
    const double x = std::fmod(travelled, span) - 16.0;
    const double y = (0.29 + 0.21 * (k % 3)) * h + 2.2 * std::sin(1.9 * k + 1.7 * t);
    return {QPointF(x, y), 4.6 + 0.75 * (k % 4)};
}

void LiquidGauge::paintEvent(QPaintEvent *)
{
    const double w = width();
    const double h = height();
    // The reference-date clock is large; only its fractional motion matters,
    // so keep the sines precise by folding it into a long period first.
    const double t = std::fmod(m_clock(), 86400.0 * 64);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath container;
    container.addRoundedRect(QRectF(0, 0, w, h), cornerRadius, cornerRadius);

    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0.0, rgb(0.10, 0.32, 0.15));
    body.setColorAt(0.5, rgb(0.14, 0.42, 0.19));
    body.setColorAt(1.0, rgb(0.09, 0.28, 0.14));
    p.fillPath(container, body);
    p.setClipPath(container);

    const double f = liquidWidth(m_progress, w);
    if (f > 0) {
        QPainterPath liquid;
        liquid.moveTo(0, 0);
        liquid.lineTo(f, 0);
        if (f < w - 5) {
            for (int i = 0; i < 25; ++i)
                liquid.lineTo(f + 2.5 * std::sin(0.38 * i + 2.4 * t), h * i / 24.0);
        } else {
            liquid.lineTo(f, h);
        }
        liquid.lineTo(0, h);
        liquid.closeSubpath();
        QLinearGradient fill(0, 0, 0, h);
        fill.setColorAt(0.0, rgb(0.24, 0.62, 0.16));
        fill.setColorAt(0.5, BurbTheme::green());
        fill.setColorAt(1.0, rgb(0.31, 0.75, 0.22));
        p.fillPath(liquid, fill);
    }

    const QColor bubbleFill(255, 255, 255, int(std::lround(0.96 * 255)));
    const QPen bubbleEdge(rgb(0.27, 0.77, 1.0), 2);
    for (int k = 0; k < bubbleCount; ++k) {
        const Bubble b = bubble(k, w, h, t);
        if (b.centre.x() + b.radius + 1 < 0 || b.centre.x() - b.radius - 1 > w)
            continue; // wholly outside: nothing to draw
        p.setPen(Qt::NoPen);
        p.setBrush(bubbleFill);
        p.drawEllipse(b.centre, b.radius, b.radius);
        p.setPen(bubbleEdge);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(b.centre, b.radius, b.radius);
    }

    p.setClipping(false);
    p.setPen(QPen(BurbTheme::edge(), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.6, 0.6, w - 1.2, h - 1.2), cornerRadius - 0.6, cornerRadius - 0.6);
}

void LiquidGauge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(frameMs, Qt::CoarseTimer, this);
}

void LiquidGauge::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void LiquidGauge::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        update();
    else
        QWidget::timerEvent(event);
}

} // namespace burb
