#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

#include "tools/ProcessRunner.h"
#include "tools/YtDlpVersion.h"

namespace burb {

// Asks a yt-dlp for its version in the background and remembers the answer
// for that file as long as the file is not replaced.
class VersionProbe : public QObject {
    Q_OBJECT

public:
    enum class Status { unknown, probing, known, unreadable };

    explicit VersionProbe(QObject *parent = nullptr);

    Status status(const QString &path) const;
    // The version of the file at `path`, when known and the file is unchanged.
    std::optional<YtDlpVersion> version(const QString &path) const;

    // Starts `path --version` unless the answer is known or on its way.
    void probe(const QString &path, const QProcessEnvironment &environment);

signals:
    // The probe of `path` has ended, with or without a version.
    void probed(const QString &path);

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        Status status = Status::unknown;
        std::optional<YtDlpVersion> version;
        QString output;
        std::shared_ptr<ProcessRunner> runner;
    };
    bool current(const QString &path, const Entry &entry) const;

    QHash<QString, Entry> m_entries;
};

} // namespace burb
