/*
 * Gives the panel a padded vertical layout and keeps the pointer, so that code building a card can
 * add its rows through stack().
 */
#include "BurbCard.h"

#include <QBoxLayout>

#include "ui/BurbTheme.h"

namespace burb {

BurbCard::BurbCard(int spacing, QWidget *parent) : BurbPanel(15, BurbTheme::surface(), parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(13, 13, 13, 13);
    stack->setSpacing(spacing);
    m_stack = stack;
}

} // namespace burb
