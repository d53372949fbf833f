#include "BurbJobsSheet.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>

#include "ui/BurbButton.h"
#include "ui/BurbJobDelegate.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbLabels.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"

namespace burb {

BurbJobsSheet::BurbJobsSheet(BurbViewModel *model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("jobsSheet"));
    setWindowTitle(tr("Сохранённые задания"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(660, 450);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->addWidget(makeCardTitle(tr("Сохранённые задания"), QStringLiteral("list.bullet.rectangle"), this));
    heading->addStretch(1);
    m_done = new BurbButton(BurbButton::Kind::outline, tr("Готово"), {}, this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setDefault(true);
    m_done->setToolTip(tr("Закрыть список (%1)").arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    heading->addWidget(m_done);
    stack->addLayout(heading);

    auto *hint = makeLabel(tr("Выбери задание, чтобы продолжить его из главного окна. Файлы .part/.ytdl сохраняются."),
        BurbTheme::font(12), BurbTheme::soft(), this);
    hint->setWordWrap(true);
    stack->addWidget(hint);

    m_pages = new QStackedWidget(this);
    m_jobs = new BurbJobsModel(model, this);
    m_list = new QListView(m_pages);
    m_list->setObjectName(QStringLiteral("jobsList"));
    m_list->setAccessibleName(tr("Сохранённые задания"));
    m_list->setItemDelegate(new BurbJobDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(false);
    // The sheet's own background shows through the list.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    // Last: a scroll mode set on a view with rows lays every row out at once.
    m_list->setModel(m_jobs);
    m_pages->addWidget(m_list);

    m_emptyPage = new QWidget(m_pages);
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    auto *emptyText = makeLabel(tr("Здесь появятся скачивания — история сохраняется между запусками."),
        BurbTheme::font(13), BurbTheme::soft(), m_emptyPage);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setMinimumHeight(160);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    m_pages->addWidget(m_emptyPage);
    stack->addWidget(m_pages, 1);

    // A queued job under the list's cursor can be moved or taken out of the line.
    m_queueRow = new QWidget(this);
    m_queueRow->setObjectName(QStringLiteral("queueRow"));
    auto *queueLayout = new QHBoxLayout(m_queueRow);
    queueLayout->setContentsMargins(0, 0, 0, 0);
    m_queuePlace = makeLabel(QString(), BurbTheme::font(12, QFont::DemiBold), BurbTheme::green(), m_queueRow);
    m_queuePlace->setObjectName(QStringLiteral("queuePlace"));
    queueLayout->addWidget(m_queuePlace);
    queueLayout->addStretch(1);
    const QKeySequence upKey(Qt::CTRL | Qt::Key_Up);
    const QKeySequence downKey(Qt::CTRL | Qt::Key_Down);
    m_up = new BurbButton(BurbButton::Kind::outline, tr("Выше"), {}, m_queueRow);
    m_up->setObjectName(QStringLiteral("queueUpButton"));
    m_up->setToolTip(tr("Начать это задание раньше (%1)").arg(upKey.toString(QKeySequence::NativeText)));
    m_down = new BurbButton(BurbButton::Kind::outline, tr("Ниже"), {}, m_queueRow);
    m_down->setObjectName(QStringLiteral("queueDownButton"));
    m_down->setToolTip(tr("Начать это задание позже (%1)").arg(downKey.toString(QKeySequence::NativeText)));
    m_unqueue = new BurbButton(BurbButton::Kind::outline, tr("Убрать из очереди"), {}, m_queueRow);
    m_unqueue->setObjectName(QStringLiteral("unqueueButton"));
    m_unqueue->setToolTip(tr("Задание останется в списке на паузе"));
    queueLayout->addWidget(m_up);
    queueLayout->addWidget(m_down);
    queueLayout->addWidget(m_unqueue);
    stack->addWidget(m_queueRow);
    connect(m_up, &QAbstractButton::clicked, this, [this] { moveTarget(-1); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { moveTarget(+1); });
    connect(m_unqueue, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QUuid> id = queuedTarget())
            m_model->unqueue(*id);
    });
    for (auto [key, button] : {std::pair{upKey, m_up}, std::pair{downKey, m_down}})
        connect(new QShortcut(key, this), &QShortcut::activated, button, [this, button] {
            if (button->isVisibleTo(this) && button->isEnabled())
                button->click();
        });

    m_removeRow = new QWidget(this);
    auto *removeLayout = new QHBoxLayout(m_removeRow);
    removeLayout->setContentsMargins(0, 0, 0, 0);
    removeLayout->addStretch(1);
    m_remove = new BurbButton(BurbButton::Kind::outline, tr("Убрать выбранное из списка"), {}, m_removeRow);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    const QKeySequence removeKey(QKeySequence::Delete);
    m_remove->setToolTip(
        tr("Файлы на диске не удаляются (%1)").arg(removeKey.toString(QKeySequence::NativeText)));
    connect(new QShortcut(removeKey, this), &QShortcut::activated, this, [this] {
        if (m_remove->isVisibleTo(this))
            m_remove->click();
    });
    removeLayout->addWidget(m_remove);
    stack->addWidget(m_removeRow);

    const auto pick = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        m_model->pickJob(index.data(BurbJobsModel::IdRole).toUuid());
        emit closeRequested();
    };
    connect(m_list, &QAbstractItemView::clicked, this, pick);
    connect(m_list, &QAbstractItemView::activated, this, pick);
    connect(m_done, &QAbstractButton::clicked, this, &BurbJobsSheet::closeRequested);
    connect(m_remove, &QAbstractButton::clicked, model, &BurbViewModel::removeSelected);

    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::selectedIsRunningChanged, this, &BurbJobsSheet::sync);
    connect(model, &BurbViewModel::queueChanged, this, &BurbJobsSheet::sync);
    // A reset of the rows (a move in the queue, say) keeps the cursor on its job.
    connect(m_jobs, &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { m_currentBeforeReset = m_jobs->idAt(m_list->currentIndex().row()); });
    connect(m_jobs, &QAbstractItemModel::modelReset, this, [this] {
        const int row = m_jobs->rowOf(m_currentBeforeReset);
        if (row >= 0) {
            m_list->setCurrentIndex(m_jobs->index(row));
            m_list->scrollTo(m_jobs->index(row));
        }
        syncQueueRow();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &BurbJobsSheet::syncQueueRow);
    sync();
}

std::optional<QUuid> BurbJobsSheet::queuedTarget() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || current.data(BurbJobsModel::PlaceRole).toInt() <= 0)
        return std::nullopt;
    return current.data(BurbJobsModel::IdRole).toUuid();
}

void BurbJobsSheet::moveTarget(int by)
{
    if (const std::optional<QUuid> id = queuedTarget())
        m_model->moveQueued(*id, by);
}

void BurbJobsSheet::syncQueueRow()
{
    const QModelIndex current = m_list->currentIndex();
    const int place = current.isValid() ? current.data(BurbJobsModel::PlaceRole).toInt() : 0;
    const int waiting = int(m_model->queue().size());
    m_queueRow->setVisible(place > 0);
    if (place <= 0)
        return;
    m_queuePlace->setText(BurbJobsModel::placeText(place));
    m_up->setEnabled(place > 1);
    m_down->setEnabled(place < waiting);
}

void BurbJobsSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The cursor starts on the job the window shows.
    if (const std::optional<QUuid> id = m_model->selectedJobID()) {
        const int row = m_jobs->rowOf(*id);
        if (row >= 0 && m_list->currentIndex().row() != row) {
            m_list->setCurrentIndex(m_jobs->index(row));
            m_list->scrollTo(m_jobs->index(row));
        }
    }
    syncQueueRow();
}

bool BurbJobsSheet::showsEmptyText() const
{
    return m_pages->currentWidget() == m_emptyPage;
}

void BurbJobsSheet::sync()
{
    m_pages->setCurrentWidget(m_model->jobs().isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_list));
    m_removeRow->setVisible(m_model->selectedJob().has_value() && !m_model->selectedIsRunning());
    syncQueueRow();
}

void BurbJobsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BurbTheme::background());
}

void BurbJobsSheet::reject()
{
    // QDialog calls this for Escape and also when the window is closed. The base version is left
    // out on purpose of control: the dialog stays visible, and the close event is ignored, unless
    // the receiver hides it.
    emit closeRequested();
}

} // namespace burb
