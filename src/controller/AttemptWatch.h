#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

#include "model/YtDlpEvent.h"

namespace burb {

// Counts what yt-dlp says over attempts, for the faults no retry of its own
// mends: a fragment the server keeps refusing (416), and a merge that fails
// the same way attempt after attempt.
class AttemptWatch {
public:
    // How often the server may refuse one fragment's range before it is fetched anew.
    static constexpr int rangeRefusalLimit = 3;
    // How often the same merge failure may come back before the job stops retrying.
    static constexpr int mergeFailureLimit = 3;

    void beginAttempt();

    // Feeds one event; a fragment number when that fragment's range was
    // refused too often and its partial file must go.
    std::optional<int> feed(const YtDlpEvent &event);

    // The attempt's last error, and its complaint about the command line.
    const YtDlpFailure &lastError() const { return m_lastError; }
    const std::optional<YtDlpFailure> &usageError() const { return m_usageError; }
    // The last error as it decides the retry; see the definition.
    YtDlpFailure verdict() const;
    // The latest reason yt-dlp gave for retrying by itself.
    const YtDlpFailure &lastRetry() const { return m_lastRetry; }
    // The file the attempt writes now, as yt-dlp announced it.
    const QString &destination() const { return m_destination; }
    // Every file the attempt announced, oldest first.
    const QStringList &destinations() const { return m_destinations; }

    // At a failed end of `job`'s attempt: how many attempts in a row have
    // now ended with this same merge failure (0 for any other failure).
    int sameMergeFailureAgain(const QUuid &job);
    // True once that count reached the limit.
    bool mergeKeepsFailing(const QUuid &job) { return sameMergeFailureAgain(job) >= mergeFailureLimit; }
    void forgetMergeFailures() { m_mergeFailures = {}; }

private:
    YtDlpFailure m_lastError;
    std::optional<YtDlpFailure> m_usageError;
    YtDlpFailure m_lastRetry;
    QString m_destination;
    QStringList m_destinations;
    QHash<int, int> m_rangeRefusals;
    std::optional<double> m_firstFraction; // of the attempt's first progress line
    bool m_bytesFlowed = false;            // the attempt's progress moved // fragment → times the server answered 416 this attempt
    struct {
        QUuid job;
        QString error;
        int count = 0;
    } m_mergeFailures;
};

} // namespace burb
