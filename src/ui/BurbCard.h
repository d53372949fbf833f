#pragma once

#include "ui/BurbPanel.h"

class QBoxLayout;

namespace burb {

// The card frame: a panel of corner radius 15 on the surface colour, padded by
// 13, holding a vertical stack with the given spacing.
class BurbCard : public BurbPanel {
    Q_OBJECT
public:
    explicit BurbCard(int spacing, QWidget *parent = nullptr);
    QBoxLayout *stack() const { return m_stack; }

private:
    QBoxLayout *m_stack;
};

} // namespace burb
