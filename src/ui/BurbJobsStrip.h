/*
 * Declares the strip, which keeps an unowned pointer to the view model and needs it non-null from
 * construction on.
 */
#pragma once

#include "ui/BurbPanel.h"

class QLabel;

namespace burb {

class BurbButton;
class BurbText;
class BurbViewModel;

// The one-line strip under the progress card.
class BurbJobsStrip : public BurbPanel {
    Q_OBJECT
public:
    BurbJobsStrip(BurbViewModel *model, QWidget *parent = nullptr);
    BurbButton *allJobsButton() const { return m_button; }

signals:
    void showJobsRequested();

private:
    void sync();

    BurbViewModel *m_model;
    BurbText *m_title;
    QLabel *m_state;
    QLabel *m_empty;
    BurbButton *m_button;
};

} // namespace burb
