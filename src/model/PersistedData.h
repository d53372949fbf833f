#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/DownloadJob.h"
#include "model/Result.h"

namespace burb {

// The root record of the state file.
struct PersistedData {
    QList<DownloadJob> jobs;
    QString folder;
    QString cookiesBrowser;

    // Compact UTF-8 JSON; `words` give each typed status its "lastMessage".
    QByteArray toJson(const StatusWords &words = {}) const;
    static Result<PersistedData> fromJson(const QByteArray &bytes);
    // The same result through QJsonDocument alone. fromJson reads the usual
    // form of the file faster and leaves everything else to this.
    static Result<PersistedData> fromJsonViaDocument(const QByteArray &bytes);

    bool operator==(const PersistedData &other) const = default;
};

} // namespace burb
