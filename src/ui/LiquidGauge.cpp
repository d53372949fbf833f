#include "LiquidGauge.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "ui/BurbAccessible.h"
#include "ui/BurbTheme.h"
#include "model/ReferenceDate.h"

namespace burb {

namespace {
constexpr qreal cornerRadius = 12;

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

int wholePercent(double progress)
{
    return int(std::clamp<qint64>(BurbTheme::percent(progress), 0, 100));
}
} // namespace

LiquidGauge::LiquidGauge(QWidget *parent) : QWidget(parent), m_clock([] { return ReferenceDate::now(); })
{
    // It paints every pixel itself (the corners in the card's colour), so
    // its frames never make the card and the window repaint beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(1);
    BurbAccessible::install();
    setAccessibleName(tr("Загружено"));
}

void LiquidGauge::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    const int before = percent();
    m_progress = progress;
    if (percent() != before) {
        QAccessibleValueChangeEvent event(this, percent());
        QAccessible::updateAccessibility(&event);
    }
    update();
}

int LiquidGauge::percent() const
{
    return wholePercent(m_progress);
}

void LiquidGauge::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_timer.isActive())
        m_timer.start(frameInterval(), Qt::CoarseTimer, this);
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

namespace {
QLinearGradient verticalGradient(double h, const QColor &top, const QColor &middle, const QColor &bottom)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, top);
    g.setColorAt(0.5, middle);
    g.setColorAt(1.0, bottom);
    return g;
}
constexpr int spriteMargin = 3;
} // namespace

void LiquidGauge::prepare()
{
    const QSize size = this->size();
    m_preparedFor = size;
    m_preparedRatio = devicePixelRatioF();
    m_preparedBackdrop = backdrop();
    const qreal ratio = m_preparedRatio;
    const double w = size.width(), h = size.height();
    // Device pixels, so that the gauge stays sharp on dense screens.
    const auto image = [&](QSize logical, QImage::Format format) {
        QImage img(logical * ratio, format);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::transparent);
        return img;
    };

    // Opaque: a frame is the container copied, then drawn on, then put on
    // screen in one plain copy.
    m_container = image(size, QImage::Format_RGB32);
    {
        QPainter p(&m_container);
        p.fillRect(QRectF(0, 0, w, h),
            verticalGradient(h, rgb(0.10, 0.32, 0.15), rgb(0.14, 0.42, 0.19), rgb(0.09, 0.28, 0.14)));
    }
    // What lies over every frame and never moves: the card's colour outside
    // the rounded corners and the border, in one layer.
    m_overlay = image(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&m_overlay);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(0, 0, w, h));
        outside.addRoundedRect(QRectF(0, 0, w, h), cornerRadius, cornerRadius);
        p.fillPath(outside, m_preparedBackdrop);
        p.setPen(QPen(BurbTheme::edge(), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.6, 0.6, w - 1.2, h - 1.2), cornerRadius - 0.6, cornerRadius - 0.6);
    }
    for (int i = 0; i < 4; ++i) {
        const double r = 4.6 + 0.75 * i;
        const int side = int(std::ceil(2 * r)) + 2 * spriteMargin;
        QImage sprite = image(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(side / 2.0, side / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(std::lround(0.96 * 255))));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(rgb(0.27, 0.77, 1.0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        m_bubbles[i] = sprite;
    }
    // Only the edges of that layer hold anything: the corners and the
    // border lie within these four strips, and only they are drawn.
    const qreal side = cornerRadius + 1, band = 2;
    m_overlayStrips = {QRectF(0, 0, w, band), QRectF(0, h - band, w, band), QRectF(0, band, side, h - 2 * band),
        QRectF(w - side, band, side, h - 2 * band)};
}

QColor LiquidGauge::backdrop() const
{
    return BurbTheme::surface(); // the card the gauge sits on
}

void LiquidGauge::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_preparedFor != size() || m_preparedRatio != devicePixelRatioF() || m_preparedBackdrop != backdrop())
        prepare();
    const double w = width();
    const double h = height();
    const qreal ratio = m_preparedRatio;
    // The reference-date clock is large; only its fractional motion matters,
    // so keep the sines precise by folding it into a long period first.
    const double t = std::fmod(m_clock(), 86400.0 * 64);

    // Container, liquid, bubbles, then what lies over them, straight into
    // the window's buffer: the container is an opaque copy, the rest small.
    {
        QPainter f(this);
        f.drawImage(0, 0, m_container);
        f.setRenderHint(QPainter::Antialiasing);
        const double liquidEnd = liquidWidth(m_progress, w);
        if (liquidEnd > 0) {
            QPainterPath liquid;
            liquid.moveTo(0, 0);
            liquid.lineTo(liquidEnd, 0);
            if (liquidEnd < w - 5) {
                for (int i = 0; i < 25; ++i)
                    liquid.lineTo(liquidEnd + 2.5 * std::sin(0.38 * i + 2.4 * t), h * i / 24.0);
            } else {
                liquid.lineTo(liquidEnd, h);
            }
            liquid.lineTo(0, h);
            liquid.closeSubpath();
            f.fillPath(liquid, verticalGradient(h, rgb(0.24, 0.62, 0.16), BurbTheme::green(), rgb(0.31, 0.75, 0.22)));
        }
        for (int k = 0; k < bubbleCount; ++k) {
            const Bubble b = bubble(k, w, h, t);
            const QImage &sprite = m_bubbles[k % 4];
            const double half = sprite.width() / ratio / 2.0;
            if (b.centre.x() + half < 0 || b.centre.x() - half > w)
                continue; // wholly outside
            // Whole device pixels: a plain blend, no resampling.
            const QPointF at(
                std::round((b.centre.x() - half) * ratio) / ratio, std::round((b.centre.y() - half) * ratio) / ratio);
            f.drawImage(at, sprite);
        }
        for (const QRectF &strip : m_overlayStrips)
            f.drawImage(strip, m_overlay, QRectF(strip.topLeft() * ratio, strip.size() * ratio));
    }
}

// Frames are drawn only while someone can see them: shown, and its window
// not minimised (a minimised window's widgets are not hidden).
void LiquidGauge::animateIfSeen()
{
    const bool seen = isVisible() && !window()->isMinimized();
    if (seen && !m_timer.isActive())
        m_timer.start(frameInterval(), Qt::CoarseTimer, this);
    else if (!seen)
        m_timer.stop();
}

void LiquidGauge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    animateIfSeen();
}

void LiquidGauge::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    animateIfSeen();
}

bool LiquidGauge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        animateIfSeen();
    return QWidget::eventFilter(watched, event);
}

void LiquidGauge::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        update();
    else
        QWidget::timerEvent(event);
}

} // namespace burb
