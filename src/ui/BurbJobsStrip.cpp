#include "BurbJobsStrip.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/BurbButton.h"
#include "ui/BurbLabels.h"
#include "ui/BurbSymbol.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/JobStateText.h"

namespace burb {

BurbJobsStrip::BurbJobsStrip(BurbViewModel *model, QWidget *parent)
    : BurbPanel(12, BurbTheme::surface(), parent), m_model(model)
{
    setObjectName(QStringLiteral("jobsStrip"));
    setFixedHeight(49);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(13, 0, 13, 0);
    row->setSpacing(11);
    row->addWidget(new BurbSymbol(QStringLiteral("list.bullet.rectangle"), BurbTheme::green(), 16, this));
    m_title = new BurbText(BurbTheme::font(12), Qt::white, 1, Qt::ElideMiddle, this);
    m_title->setObjectName(QStringLiteral("stripTitle"));
    row->addWidget(m_title);
    m_state = makeLabel(QString(), BurbTheme::font(11), BurbTheme::soft(), this);
    m_state->setObjectName(QStringLiteral("stripState"));
    row->addWidget(m_state);
    m_empty = makeLabel(tr("Заданий пока нет"), BurbTheme::font(12), BurbTheme::soft(), this);
    m_empty->setObjectName(QStringLiteral("stripEmpty"));
    row->addWidget(m_empty);
    row->addItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new BurbButton(BurbButton::Kind::outline, QString(), {}, this);
    m_button->setObjectName(QStringLiteral("allJobsButton"));
    row->addWidget(m_button);

    connect(m_button, &QAbstractButton::clicked, this, &BurbJobsStrip::showJobsRequested);
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsStrip::sync);
    sync();
}

void BurbJobsStrip::sync()
{
    const auto job = m_model->selectedJob();
    m_title->setVisible(job.has_value());
    m_state->setVisible(job.has_value());
    m_empty->setVisible(!job.has_value());
    if (job) {
        m_title->setFullText(job->title);
        m_state->setText(jobStateLabel(job->state));
    }
    m_button->setTitle(tr("Все задания (%1)…").arg(qint64(m_model->jobs().size())));
}

} // namespace burb
