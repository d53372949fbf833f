#include "BurbProgressCard.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimerEvent>

#include "ui/BurbAccessible.h"
#include "ui/BurbButton.h"
#include "ui/BurbLabels.h"
#include "ui/BurbText.h"
#include "ui/FramePacer.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/LiquidGauge.h"
#include "ui/StatusText.h"

namespace burb {

namespace {
// The button keeps one width under either of its words.
int queueTitleWidth(BurbButton *button)
{
    const QString title = button->text();
    button->setTitle(BurbProgressCard::tr("В очередь"));
    const int width = button->sizeHint().width();
    button->setTitle(title);
    return width;
}
} // namespace

BurbProgressCard::BurbProgressCard(BurbViewModel *model, QWidget *parent) : BurbCard(10, parent), m_model(model)
{
    setObjectName(QStringLiteral("progressCard"));

    auto *header = new QHBoxLayout;
    header->addWidget(makeCardTitle(tr("Загрузка"), QStringLiteral("arrow.down.to.line.compact"), this));
    header->addStretch(1);
    m_percent = makeLabel(QStringLiteral("0%"), BurbTheme::font(21, QFont::Bold), BurbTheme::green(), this);
    m_percent->setObjectName(QStringLiteral("percentLabel"));
    // The gauge tells the same figure to assistive tools.
    BurbAccessible::setDecorative(m_percent);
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
    // The main action, also for Enter in the link field.
    m_download->setDefault(true);
    m_download->setToolTip(tr("Скачать видео (Enter в поле ссылки)"));
    m_download->setMinimumWidth(std::max(m_download->sizeHint().width(), queueTitleWidth(m_download)));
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

    // While a download runs, the main button lines the found video up instead.
    connect(m_download, &QAbstractButton::clicked, this, [this] {
        if (m_model->canDownload())
            m_model->startNewOrResume();
        else if (m_model->canQueue())
            m_model->queueVideo();
    });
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
    connect(model, &BurbViewModel::canQueueChanged, m_pacer, &FramePacer::showNow);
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

    syncButtons();

    // Only true promises: a job given up after the same merge failure says so.
    if (job && job->state == JobState::paused && job->damagedPartials)
        m_footnote->setText(tr("Повторы остановлены: склейка видео и звука трижды не удалась одинаково — «Начать "
                               "заново» удалит частичные файлы и скачает ролик с нуля"));
    else
        m_footnote->setText(tr("Неограниченные повторы • .part/.ytdl сохраняются • %n потоков фрагментов · авто",
            nullptr, job ? int(job->concurrentFragments) : 4));
}

// A pressed button that can no longer be pressed hands the keyboard on to
// the one that undoes it (stop after a start, continue after a stop), never
// to the next in line, which would be the folder.
void BurbProgressCard::syncButtons()
{
    // One button, two words: while a download runs it can only line up.
    const bool lining = m_model->isBusy();
    m_download->setTitle(lining ? tr("В очередь") : tr("Скачать видео"));
    m_download->setSymbolName(lining ? QStringLiteral("plus.circle.fill") : QStringLiteral("arrow.down.circle.fill"));
    const QString tip = lining ? tr("Поставить видео в очередь после текущей загрузки (Enter в поле ссылки)")
                               : tr("Скачать видео (Enter в поле ссылки)");
    // Set only when it changes: each setting is news to assistive tools.
    if (m_download->toolTip() != tip)
        m_download->setToolTip(tip);
    const bool download = lining ? m_model->canQueue() : m_model->canDownload();
    const bool resume = m_model->canContinue();
    const bool stop = m_model->canStop();
    const bool startOver = m_model->canStartOver();
    QWidget *focused = window()->focusWidget();
    const bool losing = (focused == m_download && !download) || (focused == m_continue && !resume)
        || (focused == m_stop && !stop) || (focused == m_startOver && !startOver);
    QWidget *next = nullptr;
    if (losing && focused == m_stop)
        next = resume ? m_continue : download ? m_download : static_cast<QWidget *>(m_message);
    else if (losing)
        next = stop ? m_stop : static_cast<QWidget *>(m_message);
    // What becomes pressable first, so that the focus has somewhere to go.
    if (download)
        m_download->setEnabled(true);
    if (resume)
        m_continue->setEnabled(true);
    if (stop)
        m_stop->setEnabled(true);
    if (startOver)
        m_startOver->setVisible(true);
    if (next && next->focusPolicy() != Qt::NoFocus)
        next->setFocus(Qt::OtherFocusReason);
    m_download->setEnabled(download);
    m_continue->setEnabled(resume);
    m_stop->setEnabled(stop);
    m_startOver->setVisible(startOver);
}

} // namespace burb
