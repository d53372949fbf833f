#include "ReleaseServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace burbtest {

ReleaseServer::ReleaseServer() : m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("the release server cannot listen: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ReleaseServer::~ReleaseServer()
{
    for (const QPointer<QTcpSocket> &socket : m_held)
        if (socket)
            socket->abort();
}

QByteArray ReleaseServer::sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void ReleaseServer::setRelease(const QByteArray &program, const QByteArray &sum)
{
    set(QStringLiteral("yt-dlp"), {program});
    // Other assets around it, as in a real list.
    const QByteArray sums = sha256Hex("other") + "  yt-dlp.exe\n" + (sum.isEmpty() ? sha256Hex(program) : sum)
        + "  yt-dlp\n" + sha256Hex("more") + "  yt-dlp_linux\n";
    set(QStringLiteral("SHA2-256SUMS"), {sums});
}

QString ReleaseServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/releases/latest/download/").arg(m_server->serverPort());
}

void ReleaseServer::serve(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
    const QString prefix = QStringLiteral("/releases/latest/download/");
    if (path == u"/releases/latest") {
        // As GitHub does: the newest release's page, by its tag.
        m_requested << QStringLiteral("latest");
        if (m_latestTag.isEmpty())
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        else
            socket->write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + QByteArray::number(m_server->serverPort())
                + "/releases/tag/" + m_latestTag.toUtf8() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const QString name = path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    m_requested << name;
    const auto found = m_assets.constFind(name);
    if (found == m_assets.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const Asset &asset = *found;
    if (asset.silent) {
        m_held << socket;
        return;
    }
    connect(socket, &QTcpSocket::bytesWritten, this, [this, name](qint64 bytes) { m_sent[name] += bytes; });
    if (asset.endless || asset.trickleMs > 0)
        return stream(socket, asset);
    const qint64 length = asset.declaredLength >= 0 ? asset.declaredLength : asset.body.size();
    socket->write("HTTP/1.1 " + QByteArray::number(asset.status)
        + " X\r\nContent-Type: application/octet-stream\r\n"
          "Content-Length: "
        + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n");
    socket->write(asset.body);
    socket->disconnectFromHost();
}

void ReleaseServer::stream(QTcpSocket *socket, const Asset &asset)
{
    // Without a declared length the body ends only with the connection.
    QByteArray header
        = "HTTP/1.1 " + QByteArray::number(asset.status) + " X\r\nContent-Type: application/octet-stream\r\n";
    if (asset.declaredLength >= 0)
        header += "Content-Length: " + QByteArray::number(asset.declaredLength) + "\r\n";
    socket->write(header + "Connection: close\r\n\r\n");
    m_held << socket;
    auto rest = std::make_shared<QByteArray>(asset.body);
    const bool endless = asset.endless;
    if (asset.trickleMs > 0) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, rest, endless] {
            if (!rest->isEmpty()) {
                socket->write(rest->left(1));
                rest->remove(0, 1);
            } else if (endless) {
                socket->write("#");
            } else {
                socket->disconnectFromHost();
            }
        });
        timer->start(asset.trickleMs);
        return;
    }
    socket->write(*rest);
    // Only a little is queued at a time: the server's memory stays small too.
    const QByteArray filler(64 * 1024, '#');
    auto pump = [socket, filler] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * filler.size())
            socket->write(filler);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

} // namespace burbtest
