#pragma once

#include <QColor>
#include <QWidget>

namespace burb {

// A filled circle (the footer's busy light).
class BurbDot : public QWidget {
    Q_OBJECT
public:
    BurbDot(int diameter, const QColor &colour, QWidget *parent = nullptr);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

} // namespace burb
