#pragma once

#include <QColor>
#include <QWidget>

namespace burb {

// A rounded rectangle filled and outlined behind its children.
class BurbPanel : public QWidget {
    Q_OBJECT
public:
    BurbPanel(qreal radius, const QColor &fill, QWidget *parent = nullptr);
    qreal radius() const { return m_radius; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QColor m_fill;
};

} // namespace burb
