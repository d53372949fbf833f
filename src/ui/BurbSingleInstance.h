#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace burb {

// One running copy per user: the first start holds a lock file and listens on
// a local socket; a later start asks it to come forward and then leaves.
class BurbSingleInstance : public QObject {
    Q_OBJECT
public:
    // `lockFolder` is created when missing; `serverName` names the socket.
    BurbSingleInstance(const QString &lockFolder, const QString &serverName, QObject *parent = nullptr);
    ~BurbSingleInstance() override;

    // True when this is the first copy: it then listens for later starts.
    bool acquire();
    // A lock backs this copy being the first (false when none could be made).
    bool proven() const { return m_proven; }
    // For a later copy: tells the first one to come forward, with a link for
    // its field when one is given. True when the message was delivered.
    bool handOver(const QString &link = {}, int timeoutMs = 2000);

    // The socket's path, "<private folder>/burblet-<uid>-<hash of the lock
    // folder>": one per user and state folder, in a folder only the user can
    // enter (another user could otherwise take the name first and receive the
    // links). Empty when no such folder can be had.
    static QString serverNameFor(const QString &lockFolder);
    // A peer that has said nothing by then is let go.
    static constexpr int silentPeerMs = 3000;

    // Where the lock goes when the state folder cannot hold it: the runtime
    // folder, then a private folder of the user's in the temporary one.
    static QStringList fallbackFolders();

signals:
    // Another start asked this copy to show its window (and take `link`,
    // when it is not empty).
    void activationRequested(const QString &link);

private:
    void listen();
    void accept();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_proven = true;
};

} // namespace burb
