#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QStyledItemDelegate>
#include <QUuid>

#include "BurbWidgets.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace burb {

class BurbButton;
class BurbText;
class BurbViewModel;
enum class JobState;

QString jobStateLabel(JobState state);
QString jobStateSymbol(JobState state);

// The saved jobs, newest first, one row per job keyed by its id. A change of
// one job updates only its row; adding or removing jobs resets the list.
class BurbJobsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        StateSymbolRole,
        PercentRole,
        SelectedRole,
    };

    explicit BurbJobsModel(BurbViewModel *model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int rowOf(const QUuid &id) const { return int(m_ids.indexOf(id)); }

private:
    void reload();
    void rowChanged(const QUuid &id);
    void selectionChanged();

    BurbViewModel *m_model;
    QList<QUuid> m_ids;
    std::optional<QUuid> m_selected;
};

// Paints one row of the sheet: state symbol, title and message, percentage.
class BurbJobDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int rowGap = 7;
};

// The one-line strip under the progress card.
class BurbJobsStrip : public BurbPanel {
    Q_OBJECT
public:
    BurbJobsStrip(BurbViewModel *model, QWidget *parent = nullptr);
    BurbButton *allJobsButton() const { return m_button; }

signals:
    void showJobsRequested();

private:
    void sync();

    BurbViewModel *m_model;
    BurbText *m_title;
    QLabel *m_state;
    QLabel *m_empty;
    BurbButton *m_button;
};

// The saved-jobs sheet: a window-modal dialog over the main window.
class BurbJobsSheet : public QDialog {
    Q_OBJECT
public:
    BurbJobsSheet(BurbViewModel *model, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    BurbJobsModel *jobsModel() const { return m_jobs; }
    BurbButton *removeButton() const { return m_remove; }
    BurbButton *doneButton() const { return m_done; }
    bool showsEmptyText() const;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    void sync();

    BurbViewModel *m_model;
    BurbJobsModel *m_jobs;
    QStackedWidget *m_pages;
    QListView *m_list;
    QWidget *m_emptyPage;
    QWidget *m_removeRow;
    BurbButton *m_remove;
    BurbButton *m_done;
};

} // namespace burb
