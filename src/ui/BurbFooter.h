#pragma once

#include <QWidget>

namespace burb {

class BurbDot;
class BurbText;
class BurbViewModel;

// The status bar along the bottom of the window.
class BurbFooter : public QWidget {
    Q_OBJECT
public:
    BurbFooter(BurbViewModel *model, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    BurbViewModel *m_model;
    BurbDot *m_light;
    BurbText *m_notice;
};

} // namespace burb
