#pragma once

#include <QDialog>
#include <QUuid>

#include <optional>

class QLabel;
class QListView;
class QStackedWidget;

namespace burb {

class BurbButton;
class BurbJobsModel;
class BurbViewModel;

// The saved-jobs sheet: a window-modal dialog over the main window.
class BurbJobsSheet : public QDialog {
    Q_OBJECT
public:
    BurbJobsSheet(BurbViewModel *model, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    BurbJobsModel *jobsModel() const { return m_jobs; }
    BurbButton *removeButton() const { return m_remove; }
    BurbButton *doneButton() const { return m_done; }
    BurbButton *upButton() const { return m_up; }
    BurbButton *downButton() const { return m_down; }
    BurbButton *unqueueButton() const { return m_unqueue; }
    // The queued job the queue's buttons act on: the list's current row
    // (the keyboard's, or the job picked when the sheet opened), if queued.
    std::optional<QUuid> queuedTarget() const;
    bool showsEmptyText() const;

signals:
    // Asks the owner to close the sheet, which is still visible when this is emitted.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void sync();
    void syncQueueRow();
    void moveTarget(int by);

    BurbViewModel *m_model;
    BurbJobsModel *m_jobs;
    QStackedWidget *m_pages;
    QListView *m_list;
    QWidget *m_emptyPage;
    QWidget *m_removeRow;
    BurbButton *m_remove;
    BurbButton *m_done;
    QWidget *m_queueRow;
    QLabel *m_queuePlace;
    BurbButton *m_up;
    BurbButton *m_down;
    BurbButton *m_unqueue;
    QUuid m_currentBeforeReset;
};

} // namespace burb
