#include "BurbJobsModel.h"

#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/JobStateText.h"
#include "ui/StatusText.h"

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
    m_rows.clear();
    const auto &jobs = m_model->jobs();
    m_ids.reserve(jobs.size());
    m_rows.reserve(jobs.size());
    for (auto it = jobs.crbegin(); it != jobs.crend(); ++it) {
        m_rows.insert(it->id, int(m_ids.size()));
        m_ids.append(it->id);
    }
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

const DownloadJob *BurbJobsModel::jobAt(int row) const
{
    // The list is the controller's, newest last, as of the last reload.
    const auto &jobs = m_model->jobs();
    const qsizetype at = jobs.size() - 1 - row;
    if (at >= 0 && at < jobs.size() && jobs.at(at).id == m_ids.at(row))
        return &jobs.at(at);
    // Changed without a reload: look the job up.
    const auto it
        = std::find_if(jobs.cbegin(), jobs.cend(), [&](const DownloadJob &job) { return job.id == m_ids.at(row); });
    return it == jobs.cend() ? nullptr : &*it;
}

int BurbJobsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant BurbJobsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QUuid id = m_ids.at(index.row());
    const DownloadJob *job = jobAt(index.row());
    if (!job)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return job->title;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3").arg(job->title, StatusText::of(*job), BurbTheme::percentText(job->progress));
    case IdRole:
        return id;
    case MessageRole:
        return StatusText::of(*job);
    case StateSymbolRole:
        return jobStateSymbol(job->state);
    case PercentRole:
        return BurbTheme::percentText(job->progress);
    case SelectedRole:
        return m_model->selectedJobID() == id;
    default:
        return {};
    }
}

} // namespace burb
