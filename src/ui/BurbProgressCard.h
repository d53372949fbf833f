#pragma once

#include <QBasicTimer>

#include "ui/BurbCard.h"

class QLabel;

namespace burb {

class BurbButton;
class BurbText;
class FramePacer;
class BurbViewModel;
class LiquidGauge;

// The progress card: percentage, gauge, message, the four buttons and the
// footnote, all for the selected job.
class BurbProgressCard : public BurbCard {
    Q_OBJECT
public:
    BurbProgressCard(BurbViewModel *model, QWidget *parent = nullptr);

    LiquidGauge *gauge() const { return m_gauge; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void sync();
    void syncButtons();

    BurbViewModel *m_model;
    QLabel *m_percent;
    LiquidGauge *m_gauge;
    BurbText *m_message;
    BurbButton *m_download;
    BurbButton *m_continue;
    BurbButton *m_startOver;
    BurbButton *m_stop;
    BurbButton *m_openFolder;
    QLabel *m_footnote;
    FramePacer *m_pacer;
    QBasicTimer m_countdown;
};

} // namespace burb
