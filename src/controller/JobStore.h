#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

#include "model/DownloadJob.h"

namespace burb {

class Scheduler;

// The saved part of the controller: the job list, the destination folder and
// the cookies browser, with the selection, and the state file they live in.
class JobStore : public QObject {
    Q_OBJECT

public:
    // Loads the state file; a file that exists but cannot be read is moved
    // aside before the first save, so that no job list is silently lost.
    JobStore(QString statePath, const QString &defaultFolder, Scheduler *clock, QObject *parent = nullptr);

    const QList<DownloadJob> &jobs() const { return m_jobs; }
    const DownloadJob *find(const QUuid &id) const;
    const QString &folderPath() const { return m_folderPath; }
    const QString &cookiesBrowser() const { return m_cookiesBrowser; }

    const std::optional<QUuid> &selectedJobID() const { return m_selectedJobID; }
    std::optional<DownloadJob> selectedJob() const;
    void select(const std::optional<QUuid> &id);

    // Marks every job that was active when the last run ended as interrupted
    // and returns the last of them (not saved until the next change).
    std::optional<QUuid> recoverInterrupted();

    // Each change announces itself; none of them saves.
    void append(const DownloadJob &job);
    void remove(const QUuid &id);
    // False when there is no such job.
    bool update(const QUuid &id, const std::function<void(DownloadJob &)> &change);
    // The change of every progress line, without copying the job to compare.
    bool setProgress(const QUuid &id, double progress, const QString &message);
    void setFolderPath(const QString &folder);
    void setCookiesBrowser(const QString &browser);

    // Pauses the job for the reason, with the message, and saves; nothing
    // when it is gone. A mark of damaged partial files stays.
    void pause(const QUuid &id, JobReason reason, const QString &message);

    // Writes the whole state; a failure is kept in saveError until a save succeeds.
    bool persist();
    // The same, but only when something changed since the last save (at quit:
    // a long list is not rewritten for nothing).
    bool persistChanges();
    // "Не удаётся сохранить состояние: …" while the last save failed.
    const std::optional<QString> &saveError() const { return m_saveError; }

signals:
    void jobsChanged();               // a job added or removed
    void jobChanged(const QUuid &id); // one job's fields
    void selectionChanged();
    void folderPathChanged();
    void cookiesBrowserChanged();
    void saveErrorChanged();

private:
    void setSaveError(const std::optional<QString> &error);

    QString m_statePath;
    Scheduler *m_clock;
    QList<DownloadJob> m_jobs;
    QString m_folderPath;
    QString m_cookiesBrowser;
    std::optional<QUuid> m_selectedJobID;
    std::optional<QString> m_saveError;
    bool m_damagedStatePending = false;
    bool m_unsaved = false;
};

} // namespace burb
