#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "model/FileName.h"
#include "model/JobStatus.h"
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
    JobStatus status; // saved as "status", and as "reason" when it is a rest
    // Only a job read with no typed status (an earlier file, or one written by
    // hand) keeps the message it was saved with; it is shown as it stands.
    // Otherwise empty: the words are made from the status when shown or saved.
    QString lastMessage;
    double createdAt = 0.0; // seconds since 2001-01-01 00:00:00 UTC
    // The partial files are known to be damaged; outlasts later pauses until
    // the job starts over or finishes. Saved in "reason".
    bool damagedPartials = false;

    // A new, never started job for the analysed video.
    // `room`: what a name may hold in the folder (its file system's limit).
    static DownloadJob create(const QString &url, const VideoInfo &info, const QString &folderPath,
        const QString &cookiesBrowser, double createdAt, FileName::NameRoom room = {});

    // "lastMessage" is the saved message, or `words` of the status (empty
    // without them), so that earlier versions still read the file.
    QJsonObject toJson(const StatusWords &words = {}) const;
    // toJson() in compact form, written straight into out: the state file
    // holds thousands of jobs and building the object tree first is slow.
    void appendJson(QByteArray &out, const StatusWords &words = {}) const;
    // A new status: the saved message gives way to it.
    void setStatus(JobStatus newStatus);
    // After a read: a typed status, when the file had one, replaces the
    // saved message, which is then only its words of that moment.
    void adoptSavedStatus(JobStatus saved);
    // What "lastMessage" holds in the file.
    QString messageFor(const StatusWords &words) const;
    static Result<DownloadJob> fromJson(const QJsonValue &value);

    bool operator==(const DownloadJob &other) const = default;
};

// The canonical form: upper-case 8-4-4-4-12 without braces.
QString uuidText(const QUuid &id);
// Accepts the 36-character form in either letter case, nothing else.
std::optional<QUuid> uuidFromText(const QString &text);

} // namespace burb
