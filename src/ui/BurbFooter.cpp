#include "BurbFooter.h"

#include "ui/NoticeText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/BurbDot.h"
#include "ui/BurbLabels.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"

namespace burb {

BurbFooter::BurbFooter(BurbViewModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("footer"));
    setFixedHeight(37);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(25, 0, 25, 0);
    row->setSpacing(9);
    m_light = new BurbDot(7, BurbTheme::soft(), this);
    m_light->setObjectName(QStringLiteral("busyLight"));
    row->addWidget(m_light);
    m_notice = new BurbText(BurbTheme::font(12), BurbTheme::soft(), 1, Qt::ElideMiddle, this);
    m_notice->setObjectName(QStringLiteral("notice"));
    row->addWidget(m_notice, 0);
    // The stretch takes up the free width, so the name stays at the right edge however short the
    // notice is.
    row->addStretch(1);
    auto *name
        = makeLabel(QStringLiteral("Burblet Maravel • " BURB_VERSION), BurbTheme::mono(11), BurbTheme::soft(), this);
    name->setObjectName(QStringLiteral("productName"));
    row->addWidget(name);

    connect(model, &BurbViewModel::isBusyChanged, this, &BurbFooter::sync);
    connect(model, &BurbViewModel::noticeChanged, this, &BurbFooter::sync);
    sync();
}

void BurbFooter::sync()
{
    const bool busy = m_model->isBusy();
    m_light->setColour(busy ? BurbTheme::green() : BurbTheme::soft());
    m_notice->setFullText(NoticeText::of(m_model->notice()));
}

void BurbFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BurbTheme::surface());
    // The edge line is drawn after the fill, which would otherwise cover it.
    p.fillRect(QRect(0, 0, width(), 1), BurbTheme::edge());
}

} // namespace burb
