#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace burbtest {

// A small HTTP/1.1 file server for tests, bound to 127.0.0.1 on a port the
// system picks. It serves one folder with Range support (206 and
// Content-Range), and can slow down and misbehave on request. It runs on its
// own threads, so it keeps serving while the test's main thread waits, and it
// stops by itself once its lifetime is over.
//
//     burbtest::MediaServer server(fixture.folder);
//     QVERIFY(server.start());
//     server.setThrottle(200 * 1024);            // bytes per second, all connections together
//     const QString url = server.url(fixture.entry);
//
// Every answer closes its connection. Only GET and HEAD are served; paths
// with ".." segments, folders and missing files get 404.
class MediaServer {
public:
    struct Request {
        QByteArray method;
        QString path;         // decoded, without the query
        QByteArray range;     // the Range header as sent, empty when none
        int status = 0;       // what was answered
        qint64 bodyBytes = 0; // file bytes actually sent for this request
        bool cut = false;     // ended early by cutConnectionAfter
    };

    explicit MediaServer(QString folder, double lifetimeSeconds = 600.0);
    ~MediaServer(); // stops and joins every thread
    MediaServer(const MediaServer &) = delete;
    MediaServer &operator=(const MediaServer &) = delete;

    // Binds and starts serving; false (with a reason in `error`) on failure.
    // A server starts once; a stopped one stays stopped.
    bool start(QString *error = nullptr);
    // Stops at once: open connections are shut down.
    void stop();
    bool isRunning() const;

    quint16 port() const;
    // "http://127.0.0.1:<port>/" followed by `path` (relative to the folder).
    QString url(const QString &path) const;

    // Limits all connections together to this many body bytes per second;
    // 0 lifts the limit. Takes effect on the next chunk, also mid-response.
    void setThrottle(qint64 bytesPerSecond);
    // Once this many more file bytes have been sent (counted over all
    // connections), the next connection about to send another is reset without
    // finishing its answer. One shot; a negative value disarms.
    void cutConnectionAfter(qint64 bodyBytes);
    // Silent, connections are still taken but nothing is answered or sent on
    // any of them: a network gone dead with no refusal. A connection open at
    // the silence or begun during it stays dead after it; new ones are served.
    void setSilent(bool silent);
    // Every request arriving within the next `seconds` gets 503.
    void refuseFor(double seconds);
    // Like cutConnectionAfter, but armed again after every cut: one
    // connection is reset per `bodyBytes` file bytes sent. Negative disarms.
    void cutConnectionEvery(qint64 bodyBytes);
    // Off line, the port is closed (connections are refused) and open
    // connections are shut down; on line again, the same port listens anew.
    // Waits until the change is made; false when it could not be within
    // `timeoutMs` (the port taken meanwhile, say) or the server has stopped.
    bool setOnline(bool online, int timeoutMs = 5000);

    // Called on a server thread after each chunk of file bytes is sent, with
    // the request's path and the chunk's size; keep it short and thread-safe.
    using BodyObserver = std::function<void(const QString &path, qint64 bytes)>;
    void setBodyObserver(BodyObserver observer);

    // File bytes sent since start or the last resetCounters(); headers and
    // error answers do not count.
    qint64 bodyBytesServed() const;
    QList<Request> requests() const;
    void resetCounters();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace burbtest
