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
    m_symbol = new BurbSymbol(QStringLiteral("list.bullet.rectangle"), BurbTheme::green(), 16, this);
    m_symbol->setObjectName(QStringLiteral("stripSymbol"));
    row->addWidget(m_symbol);
    m_runningMark = makeLabel(tr("Сейчас идёт:"), BurbTheme::font(12, QFont::DemiBold), BurbTheme::green(), this);
    m_runningMark->setObjectName(QStringLiteral("stripRunningMark"));
    row->addWidget(m_runningMark);
    m_title = new BurbText(BurbTheme::font(12), Qt::white, 1, Qt::ElideMiddle, this);
    m_title->setObjectName(QStringLiteral("stripTitle"));
    row->addWidget(m_title);
    m_state = makeLabel(QString(), BurbTheme::font(11), BurbTheme::soft(), this);
    m_state->setObjectName(QStringLiteral("stripState"));
    row->addWidget(m_state);
    m_empty = makeLabel(tr("Заданий пока нет"), BurbTheme::font(12), BurbTheme::soft(), this);
    m_empty->setObjectName(QStringLiteral("stripEmpty"));
    row->addWidget(m_empty);
    m_queued = makeLabel(QString(), BurbTheme::font(11, QFont::DemiBold), BurbTheme::green(), this);
    m_queued->setObjectName(QStringLiteral("stripQueued"));
    row->addWidget(m_queued);
    row->addItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_showRunning = new BurbButton(BurbButton::Kind::outline, tr("Показать"), {}, this);
    m_showRunning->setObjectName(QStringLiteral("showRunningButton"));
    m_showRunning->setToolTipText(tr("Показать в окне задание, которое сейчас скачивается"));
    row->addWidget(m_showRunning);
    m_button = new BurbButton(BurbButton::Kind::outline, QString(), {}, this);
    m_button->setObjectName(QStringLiteral("allJobsButton"));
    row->addWidget(m_button);

    connect(m_button, &QAbstractButton::clicked, this, &BurbJobsStrip::showJobsRequested);
    connect(m_showRunning, &QAbstractButton::clicked, this, [this] {
        if (const auto id = m_model->runningJobID())
            m_model->pickJob(*id);
    });
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::isBusyChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedIsRunningChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::queueChanged, this, &BurbJobsStrip::sync);
    // The running job's state changes while it is not the selected one.
    connect(model, &BurbViewModel::jobChanged, this, [this](const QUuid &id) {
        if (m_model->runningJobID() == id && !m_model->selectedIsRunning())
            sync();
    });
    sync();
}

void BurbJobsStrip::sync()
{
    // What runs meanwhile is never out of sight: the card shows the selected job.
    const std::optional<DownloadJob> running
        = m_model->isBusy() && !m_model->selectedIsRunning() ? m_model->runningJob() : std::nullopt;
    const std::optional<DownloadJob> shown = running ? running : m_model->selectedJob();
    m_symbol->setSymbol(running ? QStringLiteral("arrow.down.circle") : QStringLiteral("list.bullet.rectangle"),
        BurbTheme::green());
    m_runningMark->setVisible(running.has_value());
    m_showRunning->setVisible(running.has_value());
    m_title->setVisible(shown.has_value());
    m_state->setVisible(shown.has_value());
    m_empty->setVisible(!shown.has_value());
    if (shown) {
        m_title->setFullText(shown->title);
        m_state->setText(jobStateLabel(shown->state));
    } else {
        m_empty->setText(m_model->jobs().isEmpty() ? tr("Заданий пока нет") : tr("Задание не выбрано"));
    }
    const int waiting = int(m_model->queue().size());
    m_queued->setVisible(waiting > 0);
    if (waiting > 0)
        m_queued->setText(tr("В очереди: %n", nullptr, waiting));
    m_button->setTitle(tr("Все задания (%1)…").arg(qint64(m_model->jobs().size())));
}

} // namespace burb
