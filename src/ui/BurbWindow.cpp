#include "BurbWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

#include "ui/BurbAccessible.h"
#include "ui/BurbAnnouncer.h"
#include "ui/BurbButton.h"
#include "ui/BurbFolderCard.h"
#include "ui/BurbFooter.h"
#include "ui/BurbIconView.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbLabels.h"
#include "ui/BurbProgressCard.h"
#include "ui/BurbQuackPlayer.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "ui/BurbVersionBadge.h"
#include "ui/BurbVideoCard.h"
#include "controller/BurbViewModel.h"
#include "ui/KwaBubble.h"
#include "controller/Scheduler.h"

namespace burb {

namespace {
constexpr int columnMaxWidth = 1020;
constexpr int sidePadding = 20;
constexpr int beginAfterShowMs = 300;

QString keys(std::initializer_list<QKeySequence> sequences)
{
    QStringList names;
    for (const QKeySequence &sequence : sequences)
        names << sequence.toString(QKeySequence::NativeText);
    return names.join(QStringLiteral(", "));
}

const QKeySequence linkKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)};
const QKeySequence quitKey(Qt::CTRL | Qt::Key_Q);
const QKeySequence closeKey(Qt::CTRL | Qt::Key_W);
} // namespace

BurbWindow::BurbWindow(BurbViewModel *model, Scheduler *scheduler, QWidget *parent)
    : BurbWindow(model, scheduler, Options{}, parent)
{
}

BurbWindow::BurbWindow(BurbViewModel *model, Scheduler *scheduler, const Options &options, QWidget *parent)
    : QWidget(parent), m_model(model), m_scheduler(scheduler), m_options(options),
      m_network(options.network ? options.network : new QNetworkAccessManager(this)),
      m_kwaPlayer(new BurbQuackPlayer(scheduler, options.soundPath, this))
{
    // Before any widget is asked how it looks to assistive tools.
    BurbAccessible::install();
    setObjectName(QStringLiteral("burbWindow"));
    setWindowTitle(QStringLiteral("Burblet"));
    resize(980, 760);
    setMinimumSize(860, 710);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *host = new QHBoxLayout;
    host->setContentsMargins(0, 0, 0, 0);
    host->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("contentColumn"));
    m_column->setMaximumWidth(columnMaxWidth + 2 * sidePadding);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    host->addStretch(0);
    host->addWidget(m_column, 1);
    host->addStretch(0);
    outer->addLayout(host, 1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(sidePadding, 16, sidePadding, 12);
    column->setSpacing(12);
    m_header = buildHeader();
    column->addWidget(m_header);
    m_urlCard = new BurbUrlCard(model, m_column);
    column->addWidget(m_urlCard);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    m_videoCard = new BurbVideoCard(model, m_network, m_column);
    m_folderCard = new BurbFolderCard(model, m_column);
    pair->addWidget(m_videoCard, 1, Qt::AlignTop);
    pair->addWidget(m_folderCard, 1, Qt::AlignTop);
    column->addLayout(pair);
    m_progressCard = new BurbProgressCard(model, m_column);
    column->addWidget(m_progressCard);
    m_strip = new BurbJobsStrip(model, m_column);
    column->addWidget(m_strip);
    column->addStretch(1);

    m_footer = new BurbFooter(model, this);
    outer->addWidget(m_footer);

    m_bubble = new KwaBubble(this);
    m_bubble->setObjectName(QStringLiteral("kwaBubble"));
    m_column->installEventFilter(this);
    m_header->installEventFilter(this);

    connect(m_strip, &BurbJobsStrip::showJobsRequested, this, [this] { setShowingJobs(true); });

    connect(model, &BurbViewModel::kwaPulseChanged, this, &BurbWindow::displayKwa);

    m_announcer = new BurbAnnouncer(model, [scheduler] { return scheduler->now(); }, this);
    addShortcuts();
}

void BurbWindow::addShortcuts()
{
    QLineEdit *field = m_urlCard->field();
    for (const QKeySequence &sequence : linkKeys)
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, &BurbWindow::focusLink);
    field->setToolTip(
        tr("Ссылка на видео (%1). Enter — скачать или поставить в очередь").arg(keys({linkKeys[0], linkKeys[1]})));
    // Closing the window is quitting here: there is one window.
    connect(new QShortcut(quitKey, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(closeKey, this), &QShortcut::activated, this, &QWidget::close);

    connect(field, &QLineEdit::returnPressed, this, &BurbWindow::downloadOnEnter);
    connect(m_model, &BurbViewModel::urlChanged, this, [this] { m_downloadWhenFound = false; });
    connect(m_model, &BurbViewModel::analysisChanged, this, &BurbWindow::downloadIfFound);
    connect(m_model, &BurbViewModel::videoChanged, this, &BurbWindow::downloadIfFound);
    connect(m_model, &BurbViewModel::canDownloadChanged, this, &BurbWindow::downloadIfFound);
    connect(m_model, &BurbViewModel::canQueueChanged, this, &BurbWindow::downloadIfFound);
}

void BurbWindow::focusLink()
{
    QLineEdit *field = m_urlCard->field();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

// Enter in the link field is the main button: «Скачать видео», or «В
// очередь» while a download runs; at once when the video is shown, or as
// soon as the link being read turns out to be one.
void BurbWindow::downloadOnEnter()
{
    if (m_model->canDownload() || m_model->canQueue()) {
        m_downloadWhenFound = false;
        findChild<BurbButton *>(QStringLiteral("downloadButton"))->click();
        return;
    }
    const AnalysisState::Kind kind = m_model->analysis().kind;
    m_downloadWhenFound = kind == AnalysisState::Kind::preparing || kind == AnalysisState::Kind::reading;
}

void BurbWindow::downloadIfFound()
{
    if (!m_downloadWhenFound)
        return;
    const AnalysisState::Kind kind = m_model->analysis().kind;
    if (kind == AnalysisState::Kind::preparing || kind == AnalysisState::Kind::reading)
        return;
    if (kind == AnalysisState::Kind::found && !m_model->video())
        return; // the video follows
    m_downloadWhenFound = false;
    if (m_model->canDownload() || m_model->canQueue())
        findChild<BurbButton *>(QStringLiteral("downloadButton"))->click();
}

BurbWindow::~BurbWindow() = default;

QString BurbWindow::versionBadgeText()
{
    // The one version, the build's own (the footer and --version show it too).
#if defined(Q_OS_MACOS)
    return QStringLiteral("v" BURB_VERSION " · macOS");
#else
    // BURB_VERSION must be a string literal, since it is joined with its neighbours: "1.2" would
    // give "v1.2 · Linux". Every platform other than macOS gets this text.
    return QStringLiteral("v" BURB_VERSION " · Linux");
#endif
}

// Needs m_column as the header's parent, and sets m_iconView, which placeBubble later measures
// from.
QWidget *BurbWindow::buildHeader()
{
    auto *header = new QWidget(m_column);
    header->setObjectName(QStringLiteral("header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(17);

    m_iconView = new BurbIconView(m_options.iconPath, header);
    m_iconView->setObjectName(QStringLiteral("burbIcon"));
    m_iconView->setAccessibleName(tr("Лягушка Burblet"));
    row->addWidget(m_iconView);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto *name = makeLabel(QStringLiteral("Burblet"), BurbTheme::font(27, QFont::Bold), Qt::white, header);
    name->setObjectName(QStringLiteral("productTitle"));
    QFont maravelFont = BurbTheme::font(10, QFont::ExtraBold);
    maravelFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    auto *maravel = makeLabel(QStringLiteral("MARAVEL"), maravelFont, BurbTheme::green(), header);
    // Bottom-aligned labels share a baseline once the smaller one is lifted
    // by the difference of the descents.
    maravel->setContentsMargins(0, 0, 0, QFontMetrics(name->font()).descent() - QFontMetrics(maravelFont).descent());
    nameRow->addWidget(name, 0, Qt::AlignBottom);
    nameRow->addWidget(maravel, 0, Qt::AlignBottom);
    nameRow->addStretch(1);
    titles->addLayout(nameRow);
    auto *tagline = makeLabel(tr("Максимальное качество. Неубиваемая дозагрузка. И пузырьки."), BurbTheme::font(13),
        BurbTheme::soft(), header);
    tagline->setObjectName(QStringLiteral("tagline"));
    titles->addWidget(tagline);
    row->addLayout(titles);

    // The expanding spacer takes the free width and pushes the badge to the right edge.
    row->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *badge = new BurbVersionBadge(versionBadgeText(), header);
    badge->setObjectName(QStringLiteral("versionBadge"));
    row->addWidget(badge);
    return header;
}

BurbJobsSheet *BurbWindow::jobsSheet()
{
    if (!m_sheet) {
        m_sheet = new BurbJobsSheet(m_model, this);
        connect(m_sheet, &BurbJobsSheet::closeRequested, this, [this] { setShowingJobs(false); });
        // The sheet holds the keyboard while it is up: Ctrl+W closes it,
        // Ctrl+Q still quits.
        connect(new QShortcut(closeKey, m_sheet), &QShortcut::activated, this, [this] { setShowingJobs(false); });
        connect(new QShortcut(quitKey, m_sheet), &QShortcut::activated, this, &QWidget::close);
    }
    return m_sheet;
}

void BurbWindow::setShowingJobs(bool showing)
{
    if (showing == m_showingJobs)
        return;
    m_showingJobs = showing;
    if (showing) {
        // Opened by a keyboard user, the sheet shows where the keyboard is
        // from the start (on «Готово»), as the window did.
        const bool byKeyboard = testAttribute(Qt::WA_KeyboardFocusChange);
        jobsSheet()->open();
        m_sheet->setAttribute(Qt::WA_KeyboardFocusChange, byKeyboard);
    }
    else if (m_sheet)
        m_sheet->hide();
}

bool BurbWindow::kwaVisible() const
{
    return m_bubble->shown();
}

void BurbWindow::displayKwa()
{
    // The number ties a hide call to its own kwa. If one with 3 repetitions comes at time 0, its
    // hide is due at 3.1; a second at 2.5 with one repetition is due at 4.0. At 3.1 the first call
    // holds an old number and leaves the bubble alone.
    const qint64 generation = ++m_kwaGeneration;
    const qint64 repetitions = m_model->kwaRepetitions();
    m_kwaPlayer->play(repetitions);
    // Must come before placeBubble, which returns early for a hidden bubble.
    m_bubble->setShown(true);
    placeBubble();
    const double stay = repetitions == 3 ? 3.1 : 1.5;
    m_scheduler->schedule(stay, this, [this, generation] {
        // A newer kwa owns the bubble and hides it itself.
        if (m_kwaGeneration == generation)
            m_bubble->setShown(false);
    });
}

void BurbWindow::placeBubble()
{
    // A hidden bubble needs no place; it is placed when it shows.
    if (m_bubble->isHidden())
        return;
    // Capsule's top-trailing corner: 5 right of and 9 above the icon's.
    const QPoint iconTopRight = m_iconView->mapTo(this, QPoint(m_iconView->width(), 0));
    const QRect capsule = m_bubble->capsuleRect();
    // The capsule lies inside the bubble widget, so its offset is taken off. QRect::right() is the
    // last pixel inside, hence the 1. With the icon corner at (84, 16) and a 60 by 24 capsule at
    // (4, 4), the bubble moves to (25, 3), putting the capsule's right edge at 89 and its top at
    // 7.
    m_bubble->move(iconTopRight + QPoint(5, -9) - QPoint(capsule.right() + 1, capsule.top()));
    // Keeps the bubble above sibling widgets it overlaps.
    m_bubble->raise();
}

bool BurbWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes: the event still goes on to the base class and the watched widget.
    if ((watched == m_column || watched == m_header)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeBubble();
    return QWidget::eventFilter(watched, event);
}

void BurbWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeBubble();
    // A window that is mapped but never painted (started minimised) still
    // begins, a moment later.
    if (!m_begun)
        QTimer::singleShot(beginAfterShowMs, this, &BurbWindow::beginOnce);
}

// Several timers and queued calls may be waiting to come here, as each show or paint before the
// start adds one. The flag is set before begin(), so later calls, even one made from within
// begin(), do nothing.
void BurbWindow::beginOnce()
{
    if (m_begun)
        return;
    m_begun = true;
    m_model->begin();
}

void BurbWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // closed() is emitted only if the event is still accepted after the base class has handled it.
    if (event->isAccepted())
        emit closed();
}

void BurbWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole window, since the column and the gaps between cards show this background.
    p.fillRect(rect(), BurbTheme::background());
    // The first frame goes on screen before the saved list, the tool check
    // and the resume: they begin once this paint is delivered.
    if (!m_begun)
        QMetaObject::invokeMethod(this, &BurbWindow::beginOnce, Qt::QueuedConnection);
}

} // namespace burb
