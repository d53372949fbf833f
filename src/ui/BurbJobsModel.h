#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace burb {

class BurbViewModel;
struct DownloadJob;

// The saved jobs, one row per job keyed by its id: the queued ones first in
// their order, then the rest newest first. A change of one job updates only
// its row; adding or removing jobs, or a change of the queue, resets the list.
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
        PlaceRole, // the place in the queue from 1; 0: not queued
    };

    explicit BurbJobsModel(BurbViewModel *model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int rowOf(const QUuid &id) const { return m_rows.value(id, -1); }
    QUuid idAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : QUuid(); }
    // The words for a place in the queue.
    static QString placeText(int place);

private:
    void reload();
    void rowChanged(const QUuid &id);
    void selectionChanged();
    const DownloadJob *jobAt(int row) const;

    BurbViewModel *m_model;
    QList<QUuid> m_ids;
    // Rows are asked for by id thousands of times while the list lays out.
    QHash<QUuid, int> m_rows;
    QHash<QUuid, qsizetype> m_indexInJobs; // as of the last reload
    int m_queued = 0;                      // the first rows, in the queue's order
    std::optional<QUuid> m_selected;
};

} // namespace burb
