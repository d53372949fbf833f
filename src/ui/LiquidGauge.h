#pragma once

#include <QBasicTimer>
#include <QPointer>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>

namespace burb {

// The progress gauge: a rounded container filled from the left like a liquid
// with a rippling edge, and 17 bubbles drifting right across the whole gauge.
// Redrawn while it is visible: every 50 ms while a download runs, every
// 125 ms while the window only waits.
class LiquidGauge : public QWidget {
    Q_OBJECT
public:
    explicit LiquidGauge(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Assistive tools hear it as a progress bar of whole percents, told of
    // each new one.
    void setProgress(double progress);
    // The progress in whole percents, 0 to 100.
    int percent() const;

    // Seconds used as the animation's time; the wall clock unless replaced.
    void setClock(std::function<double()> clock);

    // Where the liquid ends for a width, progress clamped to 0…1.
    static double liquidWidth(double progress, double width);
    // Centre and radius of bubble k (0…16) at time t in a w × h gauge.
    struct Bubble {
        QPointF centre;
        double radius;
    };
    static Bubble bubble(int k, double w, double h, double t);
    static constexpr int bubbleCount = 17;

    // A running download's gauge moves at the full 20 frames a second; a
    // waiting window's at 8, which still reads as motion: below that each
    // frame's cost is the toolkit's own, not the drawing's.
    void setBusy(bool busy);
    static constexpr int busyFrameMs = 50;
    static constexpr int calmFrameMs = 125;
    int frameInterval() const { return m_busy ? busyFrameMs : calmFrameMs; }

    QSize sizeHint() const override { return {300, 43}; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void prepare();
    QColor backdrop() const;

    double m_progress = 0.0;
    bool m_busy = false;
    // Drawn once per size and backdrop: the empty container, what lies over
    // it (corners and border), and one bubble per radius; each frame only
    // composes them.
    QSize m_preparedFor;
    qreal m_preparedRatio = 0;
    QColor m_preparedBackdrop;
    QImage m_container;
    QImage m_overlay;
    std::array<QRectF, 4> m_overlayStrips;
    QImage m_bubbles[4];
    std::function<double()> m_clock;
    void animateIfSeen();
    QBasicTimer m_timer;
    QPointer<QWidget> m_watchedWindow; // told of being minimised
};

} // namespace burb
