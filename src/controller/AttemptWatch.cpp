#include "AttemptWatch.h"

namespace burb {

void AttemptWatch::beginAttempt()
{
    m_lastError = {};
    m_usageError.reset();
    m_lastRetry = {};
    m_destination.clear();
    m_destinations.clear();
    m_rangeRefusals.clear();
    m_firstFraction.reset();
    m_bytesFlowed = false;
}

// The attempt's error as it counts for what follows: 403 to every media
// request of an attempt that fetched nothing is YouTube refusing this yt-dlp,
// not a passing server fault.
YtDlpFailure AttemptWatch::verdict() const
{
    YtDlpFailure failure = m_lastError;
    if (failure.kind == YtDlpFailure::Kind::http && failure.httpStatus == 403 && !m_bytesFlowed)
        failure.kind = YtDlpFailure::Kind::siteChange;
    return failure;
}

std::optional<int> AttemptWatch::feed(const YtDlpEvent &event)
{
    using Kind = YtDlpEvent::Kind;
    switch (event.kind) {
    case Kind::progress:
        if (!m_firstFraction)
            m_firstFraction = event.progress.fraction;
        else if (event.progress.fraction > *m_firstFraction)
            m_bytesFlowed = true;
        return std::nullopt;
    case Kind::destination:
        m_destination = event.path;
        m_destinations << event.path;
        return std::nullopt;
    case Kind::error:
        m_lastError = event.failure;
        if (event.failure.kind == YtDlpFailure::Kind::usage)
            m_usageError = event.failure;
        return std::nullopt;
    case Kind::retrying: {
        m_lastRetry = event.failure;
        // A fragment that was complete but never renamed makes the server
        // answer 416 to every resumed request, and yt-dlp retries it for ever.
        if (event.failure.kind != YtDlpFailure::Kind::rangeRefused || !event.failure.fragment)
            return std::nullopt;
        const int fragment = *event.failure.fragment;
        if (++m_rangeRefusals[fragment] < rangeRefusalLimit || m_destination.isEmpty())
            return std::nullopt;
        m_rangeRefusals.remove(fragment);
        return fragment;
    }
    default:
        return std::nullopt;
    }
}

int AttemptWatch::sameMergeFailureAgain(const QUuid &job)
{
    if (m_lastError.kind != YtDlpFailure::Kind::postprocessing) {
        m_mergeFailures = {};
        return 0;
    }
    // Another job or another error text starts from 0, so the first such failure returns 1.
    if (m_mergeFailures.job != job || m_mergeFailures.error != m_lastError.text)
        m_mergeFailures = {job, m_lastError.text, 0};
    return ++m_mergeFailures.count;
}

} // namespace burb
