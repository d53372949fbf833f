#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace burb {

class BurbViewModel;
struct DownloadJob;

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
    int rowOf(const QUuid &id) const { return m_rows.value(id, -1); }

private:
    void reload();
    void rowChanged(const QUuid &id);
    void selectionChanged();
    const DownloadJob *jobAt(int row) const;

    BurbViewModel *m_model;
    QList<QUuid> m_ids;
    // Rows are asked for by id thousands of times while the list lays out.
    QHash<QUuid, int> m_rows;
    std::optional<QUuid> m_selected;
};

} // namespace burb
