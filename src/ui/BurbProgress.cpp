/*
 * Implements the card that shows the selected job's progress with its buttons, and the footer with
 * a busy light and a notice. Both hold no state of their own beyond their widgets: signals from
 * the view model lead to a sync() that rereads it and rewrites the widgets. Button clicks travel
 * the other way, straight into the view model's slots, and their effect comes back through those
 * signals.
 */
#include "BurbProgress.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "BurbButtons.h"
#include "BurbText.h"
#include "BurbTheme.h"
#include "BurbViewModel.h"
#include "LiquidGauge.h"

namespace burb {

BurbProgressCard::BurbProgressCard(BurbViewModel *model, QWidget *parent) : BurbCard(10, parent), m_model(model)
{
    setObjectName(QStringLiteral("progressCard"));

    auto *header = new QHBoxLayout;
    header->addWidget(makeCardTitle(QStringLiteral("Загрузка"), QStringLiteral("arrow.down.to.line.compact"), this));
    header->addStretch(1);
    m_percent = makeLabel(QStringLiteral("0%"), BurbTheme::font(21, QFont::Bold), BurbTheme::green(), this);
    m_percent->setObjectName(QStringLiteral("percentLabel"));
    header->addWidget(m_percent);
    stack()->addLayout(header);

    m_gauge = new LiquidGauge(this);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    m_gauge->setFixedHeight(43);
    stack()->addWidget(m_gauge);

    m_message = new BurbText(BurbTheme::mono(12), BurbTheme::soft(), 2, Qt::ElideRight, this);
    m_message->setObjectName(QStringLiteral("jobMessage"));
    m_message->setSelectable(true);
    // A fixed box, so a long message never moves the rows below.
    m_message->setBoxHeight(30);
    // Takes spare width but not spare height, so the box height set above holds.
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stack()->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_download = new BurbButton(BurbButton::Kind::green, QStringLiteral("Скачать видео"),
                                QStringLiteral("arrow.down.circle.fill"), this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_continue = new BurbButton(BurbButton::Kind::outline, QStringLiteral("Продолжить"), QStringLiteral("arrow.clockwise"),
                                this);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    m_stop = new BurbButton(BurbButton::Kind::outline, QStringLiteral("Остановить"), QStringLiteral("stop.fill"), this);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_openFolder = new BurbButton(BurbButton::Kind::outline, QString(), QStringLiteral("folder.fill"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    m_openFolder->setToolTipText(QStringLiteral("Открыть папку"));
    buttons->addWidget(m_download);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_stop);
    buttons->addSpacing(4);
    // The stretch separates the three job buttons from the folder button, which ends up at the
    // right edge.
    buttons->addStretch(1);
    buttons->addWidget(m_openFolder);
    stack()->addLayout(buttons);

    m_footnote = makeLabel(QString(), BurbTheme::font(11), BurbTheme::soft(), this);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    stack()->addWidget(m_footnote);

    // The buttons call the view model directly and change nothing on the card. A click shows up
    // here when the view model reports a change and sync() runs.
    connect(m_download, &QAbstractButton::clicked, model, &BurbViewModel::startNewOrResume);
    connect(m_continue, &QAbstractButton::clicked, model, &BurbViewModel::resumeSelected);
    connect(m_stop, &QAbstractButton::clicked, model, &BurbViewModel::stopDownload);
    connect(m_openFolder, &QAbstractButton::clicked, model, &BurbViewModel::revealFolder);

    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbProgressCard::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbProgressCard::sync);
    connect(model, &BurbViewModel::jobsChanged, this, &BurbProgressCard::sync);
    // Changes to jobs other than the selected one are skipped, as nothing on the card depends on
    // them.
    connect(model, &BurbViewModel::jobChanged, this, [this](const QUuid &id) {
        if (m_model->selectedJobID() == id)
            sync();
    });
    connect(model, &BurbViewModel::videoChanged, this, &BurbProgressCard::sync);
    connect(model, &BurbViewModel::isBusyChanged, this, &BurbProgressCard::sync);
    // The signals report later changes, so the first state has to be fetched here; until then the
    // footnote is blank and the buttons have not been set.
    sync();
}

// Each value has a fallback for when no job is selected: 0%, an empty gauge, an idle message and 4
// fragment streams. The job is held by value, so the lines below all work from one copy.
void BurbProgressCard::sync()
{
    const std::optional<DownloadJob> job = m_model->selectedJob();
    const bool busy = m_model->isBusy();

    m_percent->setText(job ? BurbTheme::percentText(job->progress) : QStringLiteral("0%"));
    m_gauge->setProgress(job ? job->progress : 0.0);
    m_message->setFullText(job ? job->lastMessage : QStringLiteral("Пока ничего не скачивается"));

    // Depends on the view model having a video, not on a selected job, so a download can be
    // started with no job selected.
    m_download->setEnabled(m_model->video().has_value() && !busy);
    // The test for a job comes first, because reading the state of an empty optional is undefined.
    // A finished job leaves the button disabled even when idle; an unfinished one enables it once
    // the view model is not busy.
    m_continue->setEnabled(job && job->state != JobState::finished && !busy);
    // Exact opposite of the !busy condition above: while busy, Stop is enabled and the other two
    // are disabled.
    m_stop->setEnabled(busy);

    // A job with 8 concurrent fragments puts 8 in the text; without a job it says 4.
    m_footnote->setText(QStringLiteral("Неограниченные повторы • .part/.ytdl сохраняются • %1 потока(ов) фрагментов · авто")
                            .arg(job ? job->concurrentFragments : 4));
}

// A bar of fixed height with the light and notice on the left and the product name on the right.
// sync() reads the busy flag and the notice, and those are the two signals connected here; showing
// anything more would need its own connection.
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
    // Pushes the product name to the right edge.
    row->addStretch(1);
    auto *name = makeLabel(QStringLiteral("Burblet Maravel • 1.0.2"), BurbTheme::mono(11), BurbTheme::soft(), this);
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
    // The light differs by colour alone, so the accessible name carries the same state for screen
    // readers.
    m_light->setAccessibleName(busy ? QStringLiteral("Идёт загрузка") : QStringLiteral("Загрузка не идёт"));
    m_notice->setFullText(m_model->notice());
}

void BurbFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BurbTheme::surface());
    // A one-pixel line along the top edge. It must come after the fill, which would otherwise
    // cover it.
    p.fillRect(QRect(0, 0, width(), 1), BurbTheme::edge());
}

} // namespace burb
