#include "BurbJobsModel.h"

#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/JobStateText.h"
#include "ui/StatusText.h"

namespace burb {

BurbJobsModel::BurbJobsModel(BurbViewModel *model, QObject *parent) : QAbstractListModel(parent), m_model(model)
{
    connect(model, &BurbViewModel::jobsChanged, this, &BurbJobsModel::reload);
    connect(model, &BurbViewModel::queueChanged, this, &BurbJobsModel::reload);
    connect(model, &BurbViewModel::jobChanged, this, &BurbJobsModel::rowChanged);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbJobsModel::selectionChanged);
    reload();
}

void BurbJobsModel::reload()
{
    beginResetModel();
    m_ids.clear();
    m_rows.clear();
    m_indexInJobs.clear();
    const auto &jobs = m_model->jobs();
    m_ids.reserve(jobs.size());
    m_rows.reserve(jobs.size());
    m_indexInJobs.reserve(jobs.size());
    for (qsizetype i = 0; i < jobs.size(); ++i)
        m_indexInJobs.insert(jobs.at(i).id, i);
    // What waits comes first, in the order it will run.
    for (const QUuid &id : m_model->queue()) {
        if (m_indexInJobs.contains(id) && !m_rows.contains(id)) {
            m_rows.insert(id, int(m_ids.size()));
            m_ids.append(id);
        }
    }
    m_queued = int(m_ids.size());
    for (auto it = jobs.crbegin(); it != jobs.crend(); ++it) {
        if (m_rows.contains(it->id))
            continue;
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

// Repaints the row that lost the selection and the one that gained it; m_selected holds the former
// until it is overwritten.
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
    // The list is the controller's as of the last reload.
    const auto &jobs = m_model->jobs();
    const qsizetype at = m_indexInJobs.value(m_ids.at(row), -1);
    if (at >= 0 && at < jobs.size() && jobs.at(at).id == m_ids.at(row))
        return &jobs.at(at);
    // Changed without a reload: look the job up.
    const auto it
        = std::find_if(jobs.cbegin(), jobs.cend(), [&](const DownloadJob &job) { return job.id == m_ids.at(row); });
    return it == jobs.cend() ? nullptr : &*it;
}

QString BurbJobsModel::placeText(int place)
{
    return tr("№ %1 в очереди").arg(place);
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
        if (index.row() < m_queued)
            return QStringLiteral("%1, %2, %3, %4")
                .arg(job->title, placeText(index.row() + 1), StatusText::of(*job),
                    BurbTheme::percentText(job->progress));
        return QStringLiteral("%1, %2, %3")
            .arg(job->title, StatusText::of(*job), BurbTheme::percentText(job->progress));
    case PlaceRole:
        return index.row() < m_queued ? index.row() + 1 : 0;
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
