#include "BurbAnnouncer.h"

#include <QAccessible>

#include <cmath>

#include "controller/BurbViewModel.h"
#include "ui/BurbTheme.h"
#include "ui/NoticeText.h"
#include "ui/SpokenText.h"
#include "ui/StatusText.h"

namespace burb {

namespace {

bool worthSaying(AnalysisState::Kind kind)
{
    using Kind = AnalysisState::Kind;
    switch (kind) {
    case Kind::found:
    case Kind::failed:
    case Kind::launchFailed:
    case Kind::ytDlpMissing:
    case Kind::ytDlpOutdated:
        return true;
    case Kind::invitation:
    case Kind::awaitingLink:
    case Kind::listLink:
    case Kind::preparing:
    case Kind::reading:
        return false;
    }
    return false;
}

// The start is told by the kwa, progress by its own rule; the rest of a
// running download's steps would only chatter.
bool worthSaying(const JobStatus &status)
{
    using Kind = JobStatus::Kind;
    if (status.isRest())
        return true;
    switch (status.kind()) {
    case Kind::failing:
    case Kind::retrying:
    case Kind::ytDlpSleeping:
    case Kind::restarting:
    case Kind::waitingForRoom:
    case Kind::waitingForFolder:
    case Kind::finished:
        return true;
    default:
        return false;
    }
}

int tenths(double progress)
{
    if (!(progress > 0))
        return 0;
    return int(std::floor(std::min(progress, 1.0) * 10.0 + 1e-9));
}

} // namespace

BurbAnnouncer::BurbAnnouncer(BurbViewModel *model, std::function<double()> clock, QObject *parent)
    : QObject(parent), m_model(model), m_clock(std::move(clock)), m_analysis(model->analysis().kind)
{
    setObjectName(QStringLiteral("announcer"));
    if (const std::optional<DownloadJob> job = model->selectedJob()) {
        m_job = job->id;
        m_status = job->status.kind();
        m_tenth = tenths(job->progress);
    }
    connect(model, &BurbViewModel::analysisChanged, this, &BurbAnnouncer::analysisSeen);
    connect(model, &BurbViewModel::videoChanged, this, &BurbAnnouncer::analysisSeen);
    connect(model, &BurbViewModel::selectedJobChanged, this, &BurbAnnouncer::jobSeen);
    connect(model, &BurbViewModel::selectedJobIDChanged, this, &BurbAnnouncer::jobSeen);
    connect(model, &BurbViewModel::kwaPulseChanged, this, &BurbAnnouncer::kwaSeen);
}

void BurbAnnouncer::announce(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text = text;
    emit announced(text);
    // The bridge passes a new name on; a screen reader speaks a notification
    // when it shows.
    QAccessibleEvent name(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void BurbAnnouncer::analysisSeen()
{
    const AnalysisState &analysis = m_model->analysis();
    if (analysis.kind == m_analysis)
        return;
    // Found is told with the video's title, once the video is there too.
    if (analysis.kind == AnalysisState::Kind::found && !m_model->video())
        return;
    m_analysis = analysis.kind;
    if (!worthSaying(analysis.kind))
        return;
    const QString line = NoticeText::of(analysis);
    announce(analysis.kind == AnalysisState::Kind::found ? SpokenText::found(line, m_model->video()->title) : line);
}

void BurbAnnouncer::jobSeen()
{
    const std::optional<DownloadJob> job = m_model->selectedJob();
    if (!job) {
        m_job.reset();
        return;
    }
    // Another job picked: what it shows is not a change of it.
    if (job->id != m_job) {
        m_job = job->id;
        m_status = job->status.kind();
        m_tenth = tenths(job->progress);
        return;
    }
    if (job->status.kind() != m_status) {
        m_status = job->status.kind();
        if (worthSaying(job->status))
            announce(StatusText::of(*job));
    }
    const int tenth = tenths(job->progress);
    if (tenth < m_tenth) {
        m_tenth = tenth; // started over
    } else if (tenth > m_tenth && tenth < 10 && job->state == JobState::downloading) {
        const double now = m_clock();
        if (now - m_progressToldAt >= progressGapSeconds) {
            m_tenth = tenth;
            m_progressToldAt = now;
            announce(SpokenText::loaded(BurbTheme::percent(job->progress)));
        }
    }
}

void BurbAnnouncer::kwaSeen()
{
    if (m_model->kwaRepetitions() != 1)
        return;
    const std::optional<DownloadJob> job = m_model->selectedJob();
    announce(SpokenText::started(job ? job->title : QString()));
}

} // namespace burb
