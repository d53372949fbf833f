#pragma once

#include "ui/BurbPanel.h"

class QLabel;

namespace burb {

class BurbButton;
class BurbSymbol;
class BurbText;
class BurbViewModel;

// The one-line strip under the progress card: the selected job, or, while
// another job runs, that one, marked, with a button that shows it; and how
// many jobs wait in the queue.
class BurbJobsStrip : public BurbPanel {
    Q_OBJECT
public:
    BurbJobsStrip(BurbViewModel *model, QWidget *parent = nullptr);
    BurbButton *allJobsButton() const { return m_button; }
    BurbButton *showRunningButton() const { return m_showRunning; }
    QLabel *queuedLabel() const { return m_queued; }

signals:
    void showJobsRequested();

private:
    void sync();

    BurbViewModel *m_model;
    BurbSymbol *m_symbol;
    QLabel *m_runningMark;
    BurbText *m_title;
    QLabel *m_state;
    QLabel *m_empty;
    QLabel *m_queued;
    BurbButton *m_showRunning;
    BurbButton *m_button;
};

} // namespace burb
