/*
 * Shows the saved downloads in two places, a one-line strip for the selected job and a dialog
 * listing them all, both driven by signals of the shared view model. The list model keeps job ids
 * in display order and reads everything else from the view model on request, and the row delegate
 * turns its roles into measured and painted rows. Clicks go the other way: they set the selected
 * id or remove the selected job in the view model, whose signals then refresh the widgets. Opening
 * and closing the dialog is only requested by signal here, so the owner has to act on it.
 */
#include "BurbJobs.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>

#include "BurbButtons.h"
#include "BurbText.h"
#include "BurbTheme.h"
#include "BurbViewModel.h"

namespace burb {

// The switch has no default, so a compiler can warn when a new state is added. Paused leaves the
// switch and shares the final return, which also covers a value outside the enum.
QString jobStateLabel(JobState state)
{
    switch (state) {
    case JobState::finished: return QStringLiteral("Готово");
    case JobState::downloading: return QStringLiteral("Загрузка");
    case JobState::retrying: return QStringLiteral("Повтор");
    case JobState::paused: break;
    }
    return QStringLiteral("Пауза");
}

QString jobStateSymbol(JobState state)
{
    switch (state) {
    case JobState::finished: return QStringLiteral("checkmark.circle.fill");
    case JobState::downloading: return QStringLiteral("arrow.down.circle");
    case JobState::retrying: return QStringLiteral("arrow.clockwise.circle");
    case JobState::paused: break;
    }
    return QStringLiteral("pause.circle");
}

// ---------------------------------------------------------------- model

BurbJobsModel::BurbJobsModel(BurbViewModel *model, QObject *parent) : QAbstractListModel(parent), m_model(model)
{
    // Handlers are connected before the first reload, which fills the model from jobs that already
    // exist.
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsModel::reload);
    connect(model, &BurbViewModel::jobChanged, this, &BurbJobsModel::rowChanged);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsModel::selectionChanged);
    reload();
}

// Rebuilds the row order from scratch. The reset brackets must enclose the whole change to m_ids,
// because views drop their indexes and row sizes on a reset and ask again afterwards.
void BurbJobsModel::reload()
{
    beginResetModel();
    m_ids.clear();
    const auto &jobs = m_model->jobs();
    m_ids.reserve(jobs.size());
    // Walking backwards puts the last job first: jobs A, B, C become rows C, B, A.
    for (auto it = jobs.crbegin(); it != jobs.crend(); ++it)
        m_ids.append(it->id);
    m_selected = m_model->selectedJobID();
    endResetModel();
}

void BurbJobsModel::rowChanged(const QUuid &id)
{
    // rowOf gives -1 for an id that has no row, and then there is nothing to repaint.
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// Two rows change their look when the selection moves: the one losing the highlight and the one
// gaining it. The signal carries no old id, so m_selected exists to remember it; either side may
// be empty when nothing was or is selected.
void BurbJobsModel::selectionChanged()
{
    const auto previous = m_selected;
    m_selected = m_model->selectedJobID();
    for (const auto &id : {previous, m_selected}) {
        if (id)
            rowChanged(*id);
    }
}

int BurbJobsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

// Rows are resolved by id rather than by position, so an index still finds its own job if the job
// list has changed since the last reload. A job that is gone yields an empty value. The search is
// linear and runs for every role asked for.
QVariant BurbJobsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids.at(index.row());
    const auto &jobs = m_model->jobs();
    const auto it = std::find_if(jobs.cbegin(), jobs.cend(), [&](const DownloadJob &job) { return job.id == id; });
    if (it == jobs.cend())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return it->title;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3").arg(it->title, it->lastMessage, BurbTheme::percentText(it->progress));
    case IdRole: return id;
    case MessageRole: return it->lastMessage;
    case StateSymbolRole: return jobStateSymbol(it->state);
    case PercentRole: return BurbTheme::percentText(it->progress);
    // Compared with the view model's current selection, not with m_selected, which only serves to
    // find the row to repaint.
    case SelectedRole: return m_model->selectedJobID() == id;
    default: return {};
    }
}

// ---------------------------------------------------------------- row delegate

namespace {
constexpr int rowPadding = 12;
constexpr int symbolSize = 18;
constexpr int rowSpacing = 10;
constexpr int minGap = 8;

QFont titleFont() { return BurbTheme::font(13, QFont::Medium); }
QFont messageFont() { return BurbTheme::font(11); }
QFont percentFont() { return BurbTheme::mono(12); }

// Width to measure a row for. While the view is asking for sizes, the row has no final rectangle
// yet, so the viewport width is taken when the option names a view, and the rectangle is only the
// fallback.
int viewWidth(const QStyleOptionViewItem &option)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// A row's two texts already broken into lines, with the pixel height each one needs; a height of 0
// means the text is empty.
struct RowText {
    QString title;
    QString message;
    int titleHeight;
    int messageHeight;
};

// Shared by sizeHint and paint so that the reserved height matches the drawn lines. Both must pass
// the same row width, otherwise the texts could break differently and overflow the row.
RowText layoutRow(const QModelIndex &index, int width)
{
    const QFontMetrics percentMetrics(percentFont());
    // What is left after padding, symbol, gaps and percentage. With a row of 620 and "100%"
    // measuring 30, it is 620 - 24 - 18 - 10 - 10 - 8 - 10 - 30 = 510. Reserving the width of
    // "100%" whatever the progress keeps lines from rebreaking as the number grows. The floor of
    // 40 keeps the width positive in a very narrow view.
    const int textWidth = std::max(40, width - 2 * rowPadding - symbolSize - rowSpacing - rowSpacing - minGap
                                           - rowSpacing - percentMetrics.horizontalAdvance(QStringLiteral("100%")));
    RowText text;
    text.title = BurbText::layoutText(index.data(BurbJobsModel::TitleRole).toString(), titleFont(), textWidth, 2);
    text.message = BurbText::layoutText(index.data(BurbJobsModel::MessageRole).toString(), messageFont(), textWidth, 2);
    const QFontMetrics tm(titleFont()), mm(messageFont());
    // Counts the line breaks that layoutText put in. Leading belongs between lines, so it is taken
    // off once after the last: two lines with spacing 16 and leading 1 need 31. Empty text takes
    // no room instead of one blank line.
    const auto height = [](const QString &s, const QFontMetrics &fm) {
        if (s.isEmpty())
            return 0;
        return int(s.count(QLatin1Char('\n')) + 1) * fm.lineSpacing() - fm.leading();
    };
    text.titleHeight = height(text.title, tm);
    text.messageHeight = height(text.message, mm);
    return text;
}
} // namespace

// The row is as tall as its text or its symbol, whichever is larger, plus padding and the gap
// below. A title of 16 and a message of 30 give 24 + (16 + 4 + 30) + 7 = 81; a title of 16 alone
// gives 24 + 18 + 7 = 49.
QSize BurbJobDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = viewWidth(option);
    const RowText text = layoutRow(index, width);
    const int textHeight = text.titleHeight + (text.messageHeight > 0 ? 4 + text.messageHeight : 0);
    return {width, 2 * rowPadding + std::max(textHeight, symbolSize) + rowGap};
}

// The painter is shared with the other rows, so the save and restore pair keeps this row's pen,
// font, opacity and render hint from leaking into them.
void BurbJobDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The gap counted in sizeHint is cut from the bottom here, which leaves empty space between
    // neighbouring panels.
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    const bool selected = index.data(BurbJobsModel::SelectedRole).toBool();
    BurbTheme::paintPanel(*painter, row, 9, selected ? BurbTheme::inset() : BurbTheme::surface());

    const RowText text = layoutRow(index, int(option.rect.width()));
    const QRectF inner = row.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);

    BurbTheme::drawSymbol(*painter, index.data(BurbJobsModel::StateSymbolRole).toString(), BurbTheme::green(),
                          QRectF(inner.left(), inner.center().y() - symbolSize / 2.0, symbolSize, symbolSize));

    const QString percent = index.data(BurbJobsModel::PercentRole).toString();
    painter->setFont(percentFont());
    painter->setPen(BurbTheme::green());
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, percent);

    const qreal textLeft = inner.left() + symbolSize + rowSpacing;
    // Must stay the same sum as in sizeHint. The text block is centred as a whole, so a row
    // without a message has its title level with the symbol and the percentage.
    const int textHeight = text.titleHeight + (text.messageHeight > 0 ? 4 + text.messageHeight : 0);
    qreal y = inner.center().y() - textHeight / 2.0;
    // This rectangle reaches under the percentage, but the lines were already broken for the
    // narrower width in layoutRow and no word wrap is requested, so they end before it.
    const qreal textWidth = inner.right() - textLeft;
    painter->setFont(titleFont());
    painter->setPen(Qt::white);
    painter->drawText(QRectF(textLeft, y, textWidth, text.titleHeight), Qt::AlignLeft | Qt::AlignTop, text.title);
    y += text.titleHeight + 4;
    painter->setFont(messageFont());
    painter->setPen(BurbTheme::soft());
    painter->drawText(QRectF(textLeft, y, textWidth, text.messageHeight), Qt::AlignLeft | Qt::AlignTop, text.message);

    // The ring appears only on the current row and only while the list itself has keyboard focus.
    // Its inset of 1.5 keeps the 1.2 wide stroke inside the panel.
    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(BurbTheme::green(), 1.2));
        painter->setOpacity(0.6);
        painter->drawRoundedRect(row.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
    painter->restore();
}

// ---------------------------------------------------------------- strip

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
    m_empty = makeLabel(QStringLiteral("Заданий пока нет"), BurbTheme::font(12), BurbTheme::soft(), this);
    m_empty->setObjectName(QStringLiteral("stripEmpty"));
    row->addWidget(m_empty);
    // Takes up the spare width, so the button stays at the right edge whichever labels are
    // visible.
    row->addItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new BurbButton(BurbButton::Kind::outline, QString(), {}, this);
    m_button->setObjectName(QStringLiteral("allJobsButton"));
    row->addWidget(m_button);

    connect(m_button, &QAbstractButton::clicked, this, &BurbJobsStrip::showJobsRequested);
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbJobsStrip::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsStrip::sync);
    // Progress of other jobs does not concern the strip, so only a change of the selected job
    // refreshes it.
    connect(model, &BurbViewModel::jobChanged, this, [this](const QUuid &id) {
        if (m_model->selectedJobID() == id)
            sync();
    });
    sync();
}

// Shows either the title and state or the empty notice, never both. The button's count covers all
// jobs, so it is updated even when none is selected.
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
    m_button->setTitle(QStringLiteral("Все задания (%1)…").arg(qint64(m_model->jobs().size())));
}

// ---------------------------------------------------------------- sheet

BurbJobsSheet::BurbJobsSheet(BurbViewModel *model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("jobsSheet"));
    setWindowTitle(QStringLiteral("Сохранённые задания"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(660, 450);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->addWidget(makeCardTitle(QStringLiteral("Сохранённые задания"), QStringLiteral("list.bullet.rectangle"), this));
    heading->addStretch(1);
    m_done = new BurbButton(BurbButton::Kind::outline, QStringLiteral("Готово"), {}, this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    heading->addWidget(m_done);
    stack->addLayout(heading);

    auto *hint = makeLabel(QStringLiteral("Выбери задание, чтобы продолжить его из главного окна. Файлы .part/.ytdl сохраняются."),
                           BurbTheme::font(12), BurbTheme::soft(), this);
    hint->setWordWrap(true);
    stack->addWidget(hint);

    m_pages = new QStackedWidget(this);
    m_jobs = new BurbJobsModel(model, this);
    m_list = new QListView(m_pages);
    m_list->setObjectName(QStringLiteral("jobsList"));
    m_list->setAccessibleName(QStringLiteral("Сохранённые задания"));
    m_list->setModel(m_jobs);
    m_list->setItemDelegate(new BurbJobDelegate(m_list));
    // The view's own selection is off because the highlight comes from SelectedRole, which follows
    // the view model.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setResizeMode(QListView::Adjust);
    // Row heights depend on how many lines each title and message takes, so the view must ask for
    // every row's size.
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(false);
    // The sheet's own background shows through the list.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    m_pages->addWidget(m_list);

    m_emptyPage = new QWidget(m_pages);
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    auto *emptyText = makeLabel(QStringLiteral("Здесь появятся скачивания — история сохраняется между запусками."),
                                BurbTheme::font(13), BurbTheme::soft(), m_emptyPage);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setMinimumHeight(160);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    m_pages->addWidget(m_emptyPage);
    stack->addWidget(m_pages, 1);

    // The button sits in its own row widget so that sync can hide the whole row and the list gets
    // its height.
    m_removeRow = new QWidget(this);
    auto *removeLayout = new QHBoxLayout(m_removeRow);
    removeLayout->setContentsMargins(0, 0, 0, 0);
    removeLayout->addStretch(1);
    m_remove = new BurbButton(BurbButton::Kind::outline, QStringLiteral("Убрать выбранное из списка"), {}, m_removeRow);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_remove->setToolTip(QStringLiteral("Файлы на диске не удаляются"));
    removeLayout->addWidget(m_remove);
    stack->addWidget(m_removeRow);

    // The id is stored before closing is requested, so whoever handles the request already sees
    // the new selection.
    const auto pick = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        m_model->setSelectedJobID(index.data(BurbJobsModel::IdRole).toUuid());
        emit closeRequested();
    };
    connect(m_list, &QAbstractItemView::clicked, this, pick);
    // Activation lets the keyboard choose the current row, as Enter does.
    connect(m_list, &QAbstractItemView::activated, this, pick);
    connect(m_done, &QAbstractButton::clicked, this, &BurbJobsSheet::closeRequested);
    connect(m_remove, &QAbstractButton::clicked, model, &BurbViewModel::removeSelected);

    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedIsRunningChanged, this, &BurbJobsSheet::sync);
    sync();
}

bool BurbJobsSheet::showsEmptyText() const { return m_pages->currentWidget() == m_emptyPage; }

// Removal is offered only for a selected job that is not running, which is why changes of the
// running state are connected here as well as changes of the list and the selection.
void BurbJobsSheet::sync()
{
    m_pages->setCurrentWidget(m_model->jobs().isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_list));
    m_removeRow->setVisible(m_model->selectedJob().has_value() && !m_model->selectedIsRunning());
}

void BurbJobsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BurbTheme::background());
}

// Escape ends up here. The base implementation is not called, so the dialog stays open until the
// receiver of the signal hides it, just as with the done button.
void BurbJobsSheet::reject() { emit closeRequested(); }

} // namespace burb
