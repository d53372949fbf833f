#pragma once

#include <QComboBox>

namespace burb {

// The drop-down menu drawn in the window's look: a rounded inset field with
// the current choice and a chevron.
class BurbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit BurbComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace burb
