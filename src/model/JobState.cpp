/*
 * Maps job states to their saved words and back.
 */
#include "JobState.h"

namespace burb {

QString rawValue(JobState state)
{
    switch (state) {
    case JobState::paused:
        return QStringLiteral("paused");
    case JobState::downloading:
        return QStringLiteral("downloading");
    case JobState::retrying:
        return QStringLiteral("retrying");
    case JobState::finished:
        return QStringLiteral("finished");
    }
    return {};
}

std::optional<JobState> jobStateFromRaw(const QString &raw)
{
    // Comparing through rawValue keeps each spelling in one place. A state left out of this list
    // could be saved but not read back, and DownloadJob::fromJson would refuse its job.
    for (JobState state : {JobState::paused, JobState::downloading, JobState::retrying, JobState::finished}) {
        if (raw == rawValue(state))
            return state;
    }
    return std::nullopt;
}

} // namespace burb
