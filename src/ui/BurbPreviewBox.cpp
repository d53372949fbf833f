/*
 * Draws a picture cropped to a rounded 116×68 tile, or a symbol while the picture is null.
 * setPicture() stores the image and schedules a repaint, and the scaling is worked out anew in
 * paintEvent().
 */
#include "BurbPreviewBox.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/BurbTheme.h"

namespace burb {

BurbPreviewBox::BurbPreviewBox(QWidget *parent) : QWidget(parent)
{
    setFixedSize(116, 68);
    setAccessibleName(tr("Превью"));
}

void BurbPreviewBox::setPicture(const QImage &image)
{
    m_picture = image;
    update();
}

void BurbPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, 9, 9);
    p.setClipPath(clip);
    p.fillPath(clip, BurbTheme::inset());
    if (!m_picture.isNull()) {
        // Fill the box, aspect kept, the overflow cropped equally on both sides.
        QSizeF size = m_picture.size();
        // A 1280×720 picture becomes about 120.9×68, since 116 wide would be just 65.25 high; the
        // target then starts at x ≈ -2.4 and the clip cuts both sides.
        size.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
        p.drawImage(target, m_picture);
    } else {
        BurbTheme::drawSymbol(p, QStringLiteral("play.rectangle"), BurbTheme::green(),
            QRectF(box.center().x() - 16, box.center().y() - 16, 32, 32));
    }
}

} // namespace burb
