#include "BurbProgressCard.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimerEvent>

#include "ui/BurbButton.h"
#include "ui/BurbLabels.h"
#include "ui/BurbText.h"
#include "ui/FramePacer.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/LiquidGauge.h"
#include "ui/StatusText.h"

namespace burb {

BurbProgressCard::BurbProgressCard(BurbViewModel *model, QWidget *parent) : BurbCard(10, parent), m_model(model)
{
    setObjectName(QStringLiteral("progressCard"));

    auto *header = new QHBoxLayout;
    header->addWidget(makeCardTitle(tr("Загрузка"), QStringLiteral("arrow.down.to.line.compact"), this));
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
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stack()->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_download
        = new BurbButton(BurbButton::Kind::green, tr("Скачать видео"), QStringLiteral("arrow.down.circle.fill"), this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_continue = new BurbButton(BurbButton::Kind::outline, tr("Продолжить"), QStringLiteral("arrow.clockwise"), this);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // Only for a job whose partial files are damaged beyond a retry.
    m_startOver = new BurbButton(
        BurbButton::Kind::outline, tr("Начать заново"), QStringLiteral("arrow.clockwise.circle"), this);
    m_startOver->setObjectName(QStringLiteral("startOverButton"));
    m_startOver->setToolTipText(tr("Удалить частичные файлы этого ролика и скачать его заново"));
    m_stop = new BurbButton(BurbButton::Kind::outline, tr("Остановить"), QStringLiteral("stop.fill"), this);
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_openFolder = new BurbButton(BurbButton::Kind::outline, QString(), QStringLiteral("folder.fill"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    m_openFolder->setToolTipText(tr("Открыть папку"));
    buttons->addWidget(m_download);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_startOver);
    buttons->addWidget(m_stop);
    buttons->addSpacing(4);
    buttons->addStretch(1);
    buttons->addWidget(m_openFolder);
    stack()->addLayout(buttons);

    m_footnote = makeLabel(QString(), BurbTheme::font(11), BurbTheme::soft(), this);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    stack()->addWidget(m_footnote);

    connect(m_download, &QAbstractButton::clicked, model, &BurbViewModel::startNewOrResume);
    connect(m_continue, &QAbstractButton::clicked, model, &BurbViewModel::resumeSelected);
    connect(m_startOver, &QAbstractButton::clicked, model, &BurbViewModel::startSelectedOver);
    connect(m_stop, &QAbstractButton::clicked, model, &BurbViewModel::stopDownload);
    connect(m_openFolder, &QAbstractButton::clicked, model, &BurbViewModel::revealFolder);

    // A flood of progress lines is drawn at the gauge's own frame rate.
    m_pacer = new FramePacer(LiquidGauge::busyFrameMs, [this] { sync(); }, this);
    connect(model, &BurbViewModel::selectedJobChanged, m_pacer, &FramePacer::changed);
    connect(model, &BurbViewModel::selectedJobIDChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::jobsChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::videoChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::isBusyChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::selectedIsRunningChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::canDownloadChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::canContinueChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::canStopChanged, m_pacer, &FramePacer::showNow);
    connect(model, &BurbViewModel::canStartOverChanged, m_pacer, &FramePacer::showNow);
    sync();
}

void BurbProgressCard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_countdown.timerId())
        m_pacer->changed();
    else
        BurbCard::timerEvent(event);
}

void BurbProgressCard::sync()
{
    const std::optional<DownloadJob> job = m_model->selectedJob();

    m_percent->setText(job ? BurbTheme::percentText(job->progress) : QStringLiteral("0%"));
    m_gauge->setProgress(job ? job->progress : 0.0);
    // The card is the selected job's: the gauge bubbles only while that one runs.
    m_gauge->setBusy(m_model->selectedIsRunning());
    if (job)
        m_message->setFullText(StatusText::of(*job));
    else if (m_model->isBusy())
        m_message->setFullText(tr("Сейчас скачивается другое задание — оно в строке внизу"));
    else
        m_message->setFullText(tr("Пока ничего не скачивается"));
    // A long pause counts down on the line.
    if (job && StatusText::countsDown(job->status)) {
        if (!m_countdown.isActive())
            m_countdown.start(1000, this);
    } else {
        m_countdown.stop();
    }

    m_download->setEnabled(m_model->canDownload());
    m_continue->setEnabled(m_model->canContinue());
    m_stop->setEnabled(m_model->canStop());
    m_startOver->setVisible(m_model->canStartOver());

    // Only true promises: a job given up after the same merge failure says so.
    if (job && job->state == JobState::paused && job->damagedPartials)
        m_footnote->setText(tr("Повторы остановлены: склейка видео и звука трижды не удалась одинаково — «Начать "
                               "заново» удалит частичные файлы и скачает ролик с нуля"));
    else
        m_footnote->setText(tr("Неограниченные повторы • .part/.ytdl сохраняются • %n потока(ов) фрагментов · авто",
            nullptr, job ? int(job->concurrentFragments) : 4));
}

} // namespace burb
