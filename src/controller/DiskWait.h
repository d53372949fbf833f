#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "controller/Scheduler.h"

namespace burb {

// Waits out what a job's folder lacks: room on its disk, or the folder itself
// (a disk not mounted). It looks every few seconds and tells once the wait is
// over; the download session decides what follows.
class DiskWait : public QObject {
    Q_OBJECT

public:
    enum class For { room, folder };

    // The folder is looked at this often. The room that lets a download go on
    // is what the rest of it needs, never less than a little; this much when
    // nothing says what it needs.
    static constexpr double lookSeconds = 3.0;
    static constexpr qint64 roomWhenUnknown = 64 * 1024 * 1024;
    static constexpr qint64 leastRoom = 1024 * 1024;

    struct Inputs {
        Scheduler *scheduler = nullptr;
        // Bytes free on the folder's file system; none: QStorageInfo.
        std::function<qint64(const QString &folder)> freeBytes;
        // Made when missing, like a new job's folder; others may be on a disk not mounted.
        QString defaultFolder;
    };

    explicit DiskWait(Inputs inputs, QObject *parent = nullptr);

    // Bytes free on the folder's file system.
    qint64 freeBytes(const QString &folder) const;
    // `needed`: what the rest of the download writes; none: unknown.
    bool hasRoom(const QString &folder, std::optional<qint64> needed) const;
    static qint64 roomFor(std::optional<qint64> needed);
    // The folder is gone with its parent: most likely on a disk that is not
    // mounted, and creating it would fill the system disk. A folder never
    // downloaded into (`attempts` 0: just chosen) and the default one are
    // made instead.
    bool folderAway(const QString &folder, qint64 attempts) const;

    // Starts looking; an earlier wait is forgotten.
    void begin(For what, const QString &folder, std::optional<qint64> needed = std::nullopt);
    void cancel();
    bool waiting() const { return m_look != nullptr; }

signals:
    // The folder has room again, or is back.
    void over();

private:
    void look(quint64 token);

    Inputs m_in;
    For m_for = For::room;
    QString m_folder;
    std::optional<qint64> m_needed;
    std::shared_ptr<ScheduledTask> m_look;
    quint64 m_token = 0;
};

} // namespace burb
