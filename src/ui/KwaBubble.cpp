/*
 * Draws a capsule with a word in it that fades and grows as one number, the reveal, runs from 0 to
 * 1. setShown() records the wanted state and starts the animation, which writes the reveal through
 * setReveal(); each write asks for a repaint, and paintEvent() derives opacity and scale from it.
 * The blurred shadow is costly, so it is kept as an image between frames.
 */
#include "KwaBubble.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/BurbTheme.h"

namespace burb {

namespace {
QString kwaText()
{
    return KwaBubble::tr("Ква", "What the frog says");
}

// Three box blurs in a row approximate a Gaussian well enough for a shadow.
void boxBlurAlpha(QImage &image, int radius)
{
    const int w = image.width(), h = image.height();
    // Holds a copy of the row or column being blurred, since averaging in place would read pixels
    // already changed. It fits the longer side, so it serves both directions.
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = qAlpha(row[x]);
            for (int x = 0; x < w; ++x) {
                // Near an edge the window shrinks and n with it: radius 2 averages 5 pixels inside
                // but only 3 at x = 0. The pixel itself is always counted, so n is never zero.
                int sum = 0, n = 0;
                for (int d = -radius; d <= radius; ++d)
                    if (x + d >= 0 && x + d < w) {
                        sum += line[x + d];
                        ++n;
                    }
                row[x] = qRgba(0, 0, 0, sum / n);
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
            for (int y = 0; y < h; ++y) {
                int sum = 0, n = 0;
                for (int d = -radius; d <= radius; ++d)
                    if (y + d >= 0 && y + d < h) {
                        sum += line[y + d];
                        ++n;
                    }
                reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, sum / n);
            }
        }
    }
}
} // namespace

// The string must match the Q_PROPERTY name, or the animation has nothing to drive.
KwaBubble::KwaBubble(QWidget *parent) : QWidget(parent), m_animation(this, "reveal")
{
    setFont(BurbTheme::font(15, QFont::ExtraBold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(kwaText());
    connect(&m_animation, &QPropertyAnimation::finished, this, [this] {
        // Runs at the end of a fade-in too, where m_shown keeps the widget visible; only a
        // completed fade-out hides it.
        if (!m_shown)
            hide();
    });
    hide();
}

QSize KwaBubble::sizeHint() const
{
    const QFontMetrics fm(font());
    // A word 40 wide gives 40 + 22 + 16 = 78; capsuleRect() takes the 16 off again, leaving 11 on
    // each side of the word.
    return {fm.horizontalAdvance(kwaText()) + 22 + 2 * margin, fm.height() + 10 + 2 * margin};
}

QRect KwaBubble::capsuleRect() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

void KwaBubble::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_animation.stop();
    if (shown) {
        // Sized when shown: measuring loads a font nothing else uses.
        resize(sizeHint());
        show();
        raise();
        m_animation.setDuration(200);
        m_animation.setEasingCurve(QEasingCurve::OutQuad);
        m_animation.setEndValue(1.0);
    } else {
        m_animation.setDuration(300);
        m_animation.setEasingCurve(QEasingCurve::InQuad);
        m_animation.setEndValue(0.0);
    }
    // Starts from the current reveal, so a change of mind halfway does not jump: hiding at 0.4
    // fades from 0.4 to 0.
    m_animation.setStartValue(m_reveal);
    m_animation.start();
}

void KwaBubble::setReveal(qreal reveal)
{
    m_reveal = reveal;
    update();
}

const QImage &KwaBubble::shadow()
{
    const QRect capsule = capsuleRect();
    // Only a new size makes a new shadow; the growth is done by the painter's scale and needs
    // none.
    if (m_shadow.size() != size()) {
        m_shadow = QImage(size(), QImage::Format_ARGB32);
        m_shadow.fill(Qt::transparent);
        QPainter p(&m_shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.45 * 255)));
        const qreal r = capsule.height() / 2.0;
        p.drawRoundedRect(QRectF(capsule).translated(0, 2), r, r);
        p.end();
        // Three passes of radius 2 spread the shadow by 6 pixels, and with the shift of 2 down
        // that makes 8, just the margin below the capsule.
        boxBlurAlpha(m_shadow, 2);
    }
    return m_shadow;
}

void KwaBubble::paintEvent(QPaintEvent *)
{
    if (m_reveal <= 0.0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(m_reveal, 0.0, 1.0));
    const qreal scale = 0.82 + 0.18 * m_reveal;
    const QPointF centre = QRectF(capsuleRect()).center();
    // Moving to the centre and back makes the capsule grow about its middle; at reveal 0.5 the
    // scale is 0.91.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);

    p.drawImage(0, 0, shadow());
    // The half-pixel inset keeps the outline, 1 wide and centred on the path, inside the capsule.
    const QRectF capsule = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = capsule.height() / 2.0;
    p.setPen(QPen(QColor(255, 255, 255, int(0.8 * 255)), 1));
    p.setBrush(BurbTheme::green());
    p.drawRoundedRect(capsule, r, r);
    p.setFont(font());
    p.setPen(BurbTheme::background());
    p.drawText(capsuleRect(), Qt::AlignCenter, kwaText());
}

} // namespace burb
