#pragma once

#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace burb {

// yt-dlp's release is one file: a zip of Python modules behind a "#!" line.
// Python compiles every module it imports from a zip afresh at each start,
// which costs seconds before the first request; the same modules unpacked
// and compiled once start in a fraction of that. The unpacked tree is named
// by the SHA-256 of the file it came from, so it is used only for those very
// bytes; anything else runs the file itself.
class YtDlpTree : public QObject {
    Q_OBJECT

public:
    // How to start yt-dlp: the program, then these arguments before yt-dlp's own.
    struct Launch {
        QString program;
        QStringList leading;
        bool operator==(const Launch &) const = default;
    };

    // `folder` holds the trees (a cache folder of ours); empty: never unpacked.
    explicit YtDlpTree(QString folder, QObject *parent = nullptr);
    ~YtDlpTree() override;

    // The unpacked tree's launch for `ytdlp` when it is ready, else the file's own.
    Launch launch(const QString &ytdlp) const;
    // Unpacks `ytdlp` in the background when it is a zip and has no tree yet.
    void prepare(const QString &ytdlp, const QProcessEnvironment &environment);
    bool preparing() const { return m_unpacking != nullptr; }

    // Whether the file is a "#!" line followed by a zip.
    static bool isZipProgram(const QString &path);

signals:
    // An unpack ended, made or not.
    void prepared(const QString &ytdlp);

private:
    struct Identity {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        quint64 inode = 0;
        QString sha256;
    };
    // The file's SHA-256, read again only when the file changed.
    QString digestOf(const QString &path) const;
    bool trusted(const QString &folder) const;

    QString m_folder;
    mutable QHash<QString, Identity> m_known;
    QProcess *m_unpacking = nullptr;
};

} // namespace burb
