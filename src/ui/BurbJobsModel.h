#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <optional>

namespace burb {

class BurbViewModel;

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

} // namespace burb
