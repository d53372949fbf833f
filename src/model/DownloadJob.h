#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "model/JobReason.h"
#include "model/JobState.h"
#include "model/Result.h"
#include "model/VideoInfo.h"

namespace burb {

// One download of one video into one folder; the unit of the saved job list.
struct DownloadJob {
    QUuid id;
    QString url;
    QString videoID;
    QString title;
    QString folderPath;
    QString outputBase;
    QString cookiesBrowser;
    qint64 concurrentFragments = 4;
    JobState state = JobState::paused;
    double progress = 0.0;
    qint64 attempts = 0;
    QString lastMessage;
    double createdAt = 0.0; // seconds since 2001-01-01 00:00:00 UTC
    JobReasons reasons;     // saved as "reason", only when there is one

    // A new, never started job for the analysed video.
    static DownloadJob create(const QString &url, const VideoInfo &info, const QString &folderPath,
        const QString &cookiesBrowser, double createdAt);

    QJsonObject toJson() const;
    // toJson() in compact form, written straight into out: the state file
    // holds thousands of jobs and building the object tree first is slow.
    void appendJson(QByteArray &out) const;
    static Result<DownloadJob> fromJson(const QJsonValue &value);

    bool operator==(const DownloadJob &other) const = default;
};

// The canonical form: upper-case 8-4-4-4-12 without braces.
QString uuidText(const QUuid &id);
// Accepts the 36-character form in either letter case, nothing else.
std::optional<QUuid> uuidFromText(const QString &text);

} // namespace burb
