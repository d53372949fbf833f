#pragma once

#include <QImage>
#include <QPropertyAnimation>
#include <QWidget>

namespace burb {

// The "Ква" speech bubble over the mascot. Showing fades it in while it grows
// from 0.82 of its size; hiding does the reverse.
class KwaBubble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)
public:
    explicit KwaBubble(QWidget *parent = nullptr);

    // The wanted state; the widget follows it with an animation.
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    qreal reveal() const { return m_reveal; }
    void setReveal(qreal reveal);

    // The capsule inside the widget (the rest is room for the shadow and growth).
    QRect capsuleRect() const;
    static constexpr int margin = 8;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &shadow();

    bool m_shown = false;
    qreal m_reveal = 0.0;
    QPropertyAnimation m_animation;
    QImage m_shadow;
};

} // namespace burb
