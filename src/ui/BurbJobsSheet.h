/*
 * Declares the dialog and accessors to its inner widgets; the pointers they return stay owned by
 * the dialog through Qt's parent links.
 */
#pragma once

#include <QDialog>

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
    bool showsEmptyText() const;

signals:
    // Asks the owner to close the sheet, which is still visible when this is emitted.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    void sync();

    // Not owned. Must not be null, as the constructor connects to it at once.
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
