#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace burbtest {

// A release folder served over HTTP/1.1 on 127.0.0.1 from the test's own
// event loop, with the faults a download may meet: a wrong status, a body
// cut short of its Content-Length, no answer at all, a body without end and
// one that comes a byte at a time.
//
//     burbtest::ReleaseServer server;
//     server.setRelease("#!/bin/sh\necho 2026.09.01\n");
//     installer options: release = server.base()
class ReleaseServer : public QObject {
    Q_OBJECT
public:
    struct Asset {
        QByteArray body;
        int status = 200;
        qint64 declaredLength = -1; // Content-Length sent; the body's size when -1
        bool silent = false;        // reads the request and never answers
        // After the body, filler bytes until the client goes: as fast as it
        // takes them, or with trickleMs one byte every trickleMs.
        bool endless = false;
        int trickleMs = 0; // also without endless: the body itself a byte at a time
    };

    ReleaseServer();
    ~ReleaseServer() override;

    void set(const QString &name, const Asset &asset) { m_assets.insert(name, asset); }
    void remove(const QString &name) { m_assets.remove(name); }
    QByteArray body(const QString &name) const { return m_assets.value(name).body; }
    // "yt-dlp" and its SHA2-256SUMS (among other assets); with `sum` given,
    // that hash is listed instead of the right one.
    void setRelease(const QByteArray &program, const QByteArray &sum = {});

    QString base() const; // ends in '/'
    // What /releases/latest names (a redirect to /releases/tag/<tag>); empty: 404.
    void setLatest(const QString &tag) { m_latestTag = tag; }
    QStringList requested() const { return m_requested; }
    // Bytes written for an asset so far, its header included.
    qint64 sent(const QString &name) const { return m_sent.value(name); }

    static QByteArray sha256Hex(const QByteArray &bytes);

private:
    void serve(QTcpSocket *socket);
    void stream(QTcpSocket *socket, const Asset &asset);

    QTcpServer *m_server;
    QHash<QString, Asset> m_assets;
    QStringList m_requested;
    QHash<QString, qint64> m_sent;
    QList<QPointer<QTcpSocket>> m_held;
    QString m_latestTag;
};

} // namespace burbtest
