/*
 * Paints the capsule first and then lets QLabel draw its text over it.
 */
#include "BurbVersionBadge.h"

#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

BurbVersionBadge::BurbVersionBadge(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(BurbTheme::mono(12, QFont::Medium));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, BurbTheme::green());
    setPalette(pal);
    setContentsMargins(12, 8, 12, 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BurbVersionBadge::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own on the same widget. Half
        // the height as radius gives round ends.
        QPainter p(this);
        const qreal r = height() / 2.0;
        BurbTheme::paintPanel(p, QRectF(rect()), r, BurbTheme::inset());
    }
    QLabel::paintEvent(event);
}

} // namespace burb
