/*
 * Loads the picture once, when built, and paints it or a fallback inside a rounded frame. A null
 * image is what selects the fallback, so an empty path and an unreadable file look the same.
 */
#include "BurbIconView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/BurbTheme.h"

namespace burb {

BurbIconView::BurbIconView(const QString &imagePath, QWidget *parent) : QWidget(parent)
{
    if (!imagePath.isEmpty())
        m_image = BurbTheme::picture(imagePath);
    setFixedSize(64, 64);
}

void BurbIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, 18, 18);
    p.setClipPath(clip);
    if (!m_image.isNull()) {
        // Fit inside the frame, aspect kept.
        QSizeF size = m_image.size();
        // The smaller scale factor wins: a 128×64 picture becomes 64×32 and starts at y = 16, with
        // empty bands above and below.
        size.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(
            frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height());
        p.drawImage(target, m_image);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(BurbTheme::inset());
        p.drawRoundedRect(frame, 22, 22);
        QFont emoji = BurbTheme::font(53);
        p.setFont(emoji);
        p.setPen(Qt::white);
        p.drawText(frame, Qt::AlignCenter, QStringLiteral("🐸"));
    }
    // The clip follows the same curve as the outline and would shave its edge.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(BurbTheme::edge(), 1));
    // The half-point inset centres the line of width 1 on whole pixels inside the widget.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

} // namespace burb
