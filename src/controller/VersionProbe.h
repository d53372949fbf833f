#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>

#include "tools/FileChores.h"
#include "tools/ProcessRunner.h"
#include "tools/YtDlpVersion.h"

namespace burb {

// Asks a yt-dlp for its version in the background and remembers the answer
// for that file as long as the file is not replaced (same size and time of
// change), also across starts when given a file to keep the answers in: a
// start need not run a second python beside the download it resumes.
class VersionProbe : public QObject {
    Q_OBJECT

public:
    enum class Status { unknown, probing, known, unreadable };

    // `memoryPath` keeps the answers between starts; empty: kept in memory
    // only. With `chores`, the file is written there, off this thread.
    explicit VersionProbe(QString memoryPath = {}, FileChores *chores = nullptr, QObject *parent = nullptr);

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
    void recall();
    void remember() const;

    QString m_memoryPath;
    FileChores *m_chores;
    QHash<QString, Entry> m_entries;
};

} // namespace burb
