/*
 * Declares a fixed-size widget whose animation state is one step counter and one timer, driven by
 * the show, hide and timer events.
 */
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace burb {

// A small spinning activity indicator; turns only while visible.
class BurbSpinner : public QWidget {
    Q_OBJECT
public:
    BurbSpinner(const QColor &colour, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_colour;
    int m_size;
    // Index of the brightest spoke, kept within 0 to 7 by timerEvent.
    int m_step = 0;
    QBasicTimer m_timer;
};

} // namespace burb
