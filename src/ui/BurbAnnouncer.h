#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <limits>
#include <optional>

#include "controller/AnalysisState.h"
#include "model/JobStatus.h"

namespace burb {

class BurbViewModel;

// Says once what changed for someone who cannot see the window: the video
// found, the download started, a failure with its reason, a retry, a wait
// for the network or for room, the end; the progress at most every tenth
// and no more often than every `progressGapSeconds`. Assistive tools hear it
// as a notification object of the window (role Notification) whose name
// changes and which shows anew, what the AT-SPI bridge of Qt 6.4 passes on.
class BurbAnnouncer : public QObject {
    Q_OBJECT
public:
    // `clock`: seconds, only their differences matter.
    BurbAnnouncer(BurbViewModel *model, std::function<double()> clock, QObject *parent = nullptr);

    // The latest announcement.
    const QString &text() const { return m_text; }
    void announce(const QString &text);

    static constexpr double progressGapSeconds = 5.0;

signals:
    void announced(const QString &text);

private:
    void analysisSeen();
    void jobSeen();
    void kwaSeen();

    BurbViewModel *m_model;
    std::function<double()> m_clock;
    QString m_text;
    AnalysisState::Kind m_analysis;
    std::optional<QUuid> m_job;
    JobStatus::Kind m_status = JobStatus::Kind::none;
    int m_tenth = 0; // tenths of the progress last told (or found at the start)
    double m_progressToldAt = -std::numeric_limits<double>::infinity();
};

} // namespace burb
