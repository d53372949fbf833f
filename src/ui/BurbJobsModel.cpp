#include "BurbJobsModel.h"

#include "BurbTheme.h"
#include "BurbViewModel.h"
#include "JobStateText.h"

namespace burb {

BurbJobsModel::BurbJobsModel(BurbViewModel *model, QObject *parent) : QAbstractListModel(parent), m_model(model)
{
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsModel::reload);
    connect(model, &BurbViewModel::jobChanged, this, &BurbJobsModel::rowChanged);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsModel::selectionChanged);
    reload();
}

void BurbJobsModel::reload()
{
    beginResetModel();
    m_ids.clear();
    const auto &jobs = m_model->jobs();
    m_ids.reserve(jobs.size());
    for (auto it = jobs.crbegin(); it != jobs.crend(); ++it)
        m_ids.append(it->id);
    m_selected = m_model->selectedJobID();
    endResetModel();
}

void BurbJobsModel::rowChanged(const QUuid &id)
{
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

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
    case SelectedRole: return m_model->selectedJobID() == id;
    default: return {};
    }
}

} // namespace burb
