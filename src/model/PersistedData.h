#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include "model/DownloadJob.h"
#include "model/Result.h"

namespace burb {

// The root record of the state file.
struct PersistedData {
    QList<DownloadJob> jobs;
    QString folder;
    QString cookiesBrowser;
    // Jobs waiting their turn, first to run first. Each is also in `jobs`,
    // paused: a reader of the file before the queue sees paused jobs.
    QList<QUuid> queue{};
    // The user stopped: the queue waits until a job is started again.
    bool queueHeld = false;

    // Keeps in the queue only paused jobs of the list, each once.
    void tidyQueue();

    // Compact UTF-8 JSON; `words` give each typed status its "lastMessage".
    QByteArray toJson(const StatusWords &words = {}) const;
    static Result<PersistedData> fromJson(const QByteArray &bytes);
    // The same result through QJsonDocument alone. fromJson reads the usual
    // form of the file faster and leaves everything else to this.
    static Result<PersistedData> fromJsonViaDocument(const QByteArray &bytes);

    bool operator==(const PersistedData &other) const = default;
};

} // namespace burb
