#include "BurbSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace burb {

namespace {
// One line: "activate", or "activate " and a percent-encoded link.
const QByteArray activateWord = QByteArrayLiteral("activate");
constexpr qsizetype maxMessage = 16 * 1024;
} // namespace

BurbSingleInstance::BurbSingleInstance(const QString &lockFolder, const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName)
{
    QDir().mkpath(lockFolder);
    m_lock = std::make_unique<QLockFile>(QDir(lockFolder).filePath(QStringLiteral("burblet.lock")));
    // Only a lock whose owner has died is stale, however old it is.
    m_lock->setStaleLockTime(0);
}

BurbSingleInstance::~BurbSingleInstance() = default;

QString BurbSingleInstance::serverNameFor(const QString &lockFolder)
{
    const QStringList folders = fallbackFolders();
    if (folders.isEmpty())
        return {};
    const QByteArray folder = QDir(lockFolder).absolutePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
    return QDir(folders.first()).filePath(QStringLiteral("burblet-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest)));
}

QStringList BurbSingleInstance::fallbackFolders()
{
    QStringList folders;
    // Qt makes sure the runtime folder is the user's own and private.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        folders << runtime;
    // Else a private folder of ours in the temporary one, never another's.
    const QString own = QDir::tempPath() + QStringLiteral("/burblet-%1").arg(::getuid());
    if (QDir().mkpath(own)) {
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QFileInfo info(own);
        const bool privateToUs = info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid()
            && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (privateToUs)
            folders << own;
    }
    return folders;
}

namespace {
// A failed tryLock whose lock names its holder: QLockFile has already taken
// over a lock whose holder is gone, so that holder is alive.
bool heldByAnother(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, &application);
}
} // namespace

bool BurbSingleInstance::acquire()
{
    if (!m_lock->tryLock(0)) {
        // Only another live holder means a second copy; something there that
        // is no lock (a folder, unreadable junk) must not keep the app from
        // ever starting.
        if (heldByAnother(*m_lock))
            return false;
        // The state folder cannot hold the lock (a read-only home, say): the
        // one-copy rule must hold all the same, or two copies would write the
        // same partial files.
        bool locked = false;
        for (const QString &folder : fallbackFolders()) {
            auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(m_serverName + QStringLiteral(".lock")));
            lock->setStaleLockTime(0);
            if (lock->tryLock(0)) {
                m_lock = std::move(lock);
                locked = true;
                break;
            }
            if (heldByAnother(*lock))
                return false;
        }
        if (!locked) {
            // No lock anywhere: a copy that answers on the socket is the first.
            QLocalSocket first;
            first.connectToServer(m_serverName);
            if (first.waitForConnected(300))
                return false;
            m_proven = false;
        }
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &BurbSingleInstance::accept);
    listen();
    // Qt closes a server whose accept failed (no descriptors left, say):
    // it listens again once it can.
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
        if (!m_server->isListening())
            listen();
    });
    watch->start(2000);
    return true;
}

void BurbSingleInstance::listen()
{
    if (m_serverName.isEmpty())
        return;
    QLocalServer::removeServer(m_serverName); // ours, in a folder only we can write
    if (!m_server->listen(m_serverName))
        qWarning("burblet: cannot listen for later starts at %s: %s", qPrintable(m_serverName),
            qPrintable(m_server->errorString()));
}

void BurbSingleInstance::accept()
{
    {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A peer that holds the connection and says nothing costs a descriptor.
            QTimer::singleShot(silentPeerMs, socket, [socket] { socket->abort(); });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The line may come in pieces; a peer that never ends it is dropped.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxMessage)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(maxMessage).trimmed();
                socket->disconnectFromServer();
                if (line == activateWord)
                    emit activationRequested({});
                else if (line.startsWith(activateWord + ' '))
                    emit activationRequested(QUrl::fromPercentEncoding(line.mid(activateWord.size() + 1)));
            });
        }
    }
}

bool BurbSingleInstance::handOver(const QString &link, int timeoutMs)
{
    if (m_serverName.isEmpty())
        return false;
    QByteArray message = activateWord;
    if (!link.isEmpty())
        message += ' ' + QUrl::toPercentEncoding(link);
    message += '\n';
    // The first copy may still be starting; try until the deadline.
    QDeadlineTimer deadline(timeoutMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(200)) {
            socket.write(message);
            const bool written = socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(200);
            return written;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace burb
