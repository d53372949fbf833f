#include "MediaServer.h"

#include <limits>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace burbtest {

namespace {

using Clock = std::chrono::steady_clock;

// Reading the request head ends at whichever limit is reached first, so a silent or endless client
// cannot hold its thread for good.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;
constexpr int kHeaderTimeoutMs = 15000;

QByteArray contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "mpd")
        return "application/dash+xml";
    if (suffix == "mp4" || suffix == "m4v")
        return "video/mp4";
    if (suffix == "m4a")
        return "audio/mp4";
    if (suffix == "m4s")
        return "video/iso.segment";
    if (suffix == "json")
        return "application/json";
    return "application/octet-stream";
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// Sends the whole buffer, since send() may take only part of it. MSG_NOSIGNAL turns a connection
// closed by the client into a false return; otherwise SIGPIPE would end the test process.
bool sendAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        size -= sent;
    }
    return true;
}

struct ByteRange {
    qint64 first = 0;
    qint64 last = -1; // inclusive
};

// Parses a single "bytes=" range against a file of `size` bytes. Returns
// false for a range that cannot be satisfied; leaves `wanted` unset for a
// header it does not understand, which is then ignored as HTTP allows.
bool parseRange(const QByteArray &header, qint64 size, std::optional<ByteRange> &wanted)
{
    wanted.reset();
    const QByteArray value = header.trimmed();
    // A list such as "bytes=0-9,20-29" is ignored as well, and the whole file is sent with status
    // 200.
    if (!value.startsWith("bytes=") || value.contains(','))
        return true;
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return true;
    const QByteArray from = spec.left(dash).trimmed();
    const QByteArray to = spec.mid(dash + 1).trimmed();
    bool ok = true;
    ByteRange range;
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&ok);
        // "bytes=-0" asks for nothing and gives false, hence a 416; "bytes=-x" is no number and
        // gives true, so the header is ignored.
        if (!ok || suffix <= 0)
            return !ok;
        // "bytes=-500" of 2000 bytes gives 1500 to 1999; a suffix longer than the file gives all
        // of it.
        range.first = std::max<qint64>(0, size - suffix);
        range.last = size - 1;
    } else {
        range.first = from.toLongLong(&ok);
        if (!ok)
            return true;
        range.last = size - 1;
        if (!to.isEmpty()) {
            const qint64 last = to.toLongLong(&ok);
            if (!ok || last < range.first)
                return true;
            // An end past the file is shortened: "bytes=1500-9999" of 2000 bytes becomes 1500 to
            // 1999.
            range.last = std::min(last, size - 1);
        }
    }
    // "bytes=2000-" of 2000 bytes starts just past the end. An empty file can satisfy no range at
    // all, so this also catches a suffix range on one.
    if (range.first >= size)
        return false;
    wanted = range;
    return true;
}

} // namespace

struct MediaServer::State {
    QString folder;
    double lifetimeSeconds;

    int listenFd = -1;
    quint16 port = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable wake; // signalled on stop, so that sleeps end early
    bool stopping = false;
    // Also turns false when the lifetime runs out, without a call to stop().
    std::atomic<bool> running{false};
    Clock::time_point deadline;

    qint64 throttle = 0;            // bytes per second, 0: unlimited
    Clock::time_point nextSendSlot; // pacing shared by all connections
    qint64 cutBudget = -1;          // bytes left before the armed cut, -1: disarmed
    qint64 cutEvery = -1;           // the budget armed again after each cut, -1: none
    bool offline = false;           // asked for: the port is closed
    bool silent = false;            // nothing is answered or sent
    quint64 silences = 0;           // how often it fell silent
    bool listening = false;         // as the acceptor has made it
    std::condition_variable listeningChanged;
    std::shared_ptr<const BodyObserver> observer;
    Clock::time_point refuseUntil;
    qint64 bodyBytes = 0;
    QList<Request> requests;

    // The socket stays open until the thread has been joined. Closing it earlier would let the
    // system reuse its number, and a shutdown meant for this connection could hit another one.
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<std::unique_ptr<Connection>> connections;

    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Sleeps until `when` or until the server stops; false when stopping.
    bool sleepUntil(Clock::time_point when)
    {
        // Takes the mutex itself, so it must not be called with the mutex held.
        std::unique_lock lock(mutex);
        wake.wait_until(lock, when, [this] { return stopping; });
        return !stopping;
    }

    // What a connection begun now is known by: one open at a silence, or
    // begun during one, is dead for good.
    quint64 birth()
    {
        std::lock_guard lock(mutex);
        return silent ? std::numeric_limits<quint64>::max() : silences;
    }
    // Holds a dead connection until the server stops (false); true at once for a live one.
    bool alive(quint64 born)
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this, born] { return stopping || born == silences; });
        return !stopping;
    }

    // Opens a listening socket on `port` (0: any); -1 on failure.
    static int openListener(quint16 wantedPort, QString *error)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        // The earlier socket's connections may still hold the port.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Only programs on this machine can connect.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(wantedPort);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Closes or reopens the port as setOnline asked; only the acceptor
    // thread changes listenFd while it runs. True when listening.
    bool applyOnline()
    {
        bool wantOffline;
        {
            std::lock_guard lock(mutex);
            wantOffline = offline;
        }
        if (wantOffline && listenFd >= 0) {
            std::lock_guard lock(mutex);
            ::close(listenFd);
            listenFd = -1;
            // The network is gone for those already connected, too.
            for (auto &connection : connections)
                ::shutdown(connection->fd, SHUT_RDWR);
        } else if (!wantOffline && listenFd < 0) {
            // The same port is asked for again, so links handed out earlier work once more. On
            // failure listenFd stays -1, and the accept loop tries again about 10 ms later.
            const int fd = openListener(port, nullptr);
            std::lock_guard lock(mutex);
            listenFd = fd;
        }
        {
            std::lock_guard lock(mutex);
            listening = listenFd >= 0;
        }
        // Wakes setOnline(), which waits until `listening` matches its request.
        listeningChanged.notify_all();
        return listenFd >= 0;
    }

    void acceptLoop()
    {
        while (!isStopping()) {
            // Checked once per pass, and a pass waits at most about 100 ms, so the lifetime ends
            // close to its deadline. A lifetime of 0 ends on the first pass.
            if (Clock::now() >= deadline)
                break;
            if (!applyOnline()) {
                reapConnections(false);
                sleepUntil(Clock::now() + std::chrono::milliseconds(10));
                continue;
            }
            pollfd pfd{listenFd, POLLIN, 0};
            // The time limit lets the loop notice a stop, a setOnline() request or the deadline
            // when nobody connects.
            const int ready = ::poll(&pfd, 1, 100);
            reapConnections(false);
            if (ready <= 0)
                continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection *raw = connection.get();
            {
                std::lock_guard lock(mutex);
                // Tested under the same lock that adds to the list: once shutDownAll() has set
                // `stopping`, no connection can slip in behind its back and miss being shut down.
                if (stopping) {
                    ::close(fd);
                    break;
                }
                connections.push_back(std::move(connection));
            }
            // The thread gets the raw pointer because the list owns the connection. That is
            // enough, as the entry is destroyed only after the thread has been joined.
            raw->thread = std::thread([this, raw] {
                serve(raw->fd);
                raw->done = true;
            });
        }
        // Comes before the lock below, because it takes the mutex itself.
        shutDownAll();
        // Refuse connections from now on instead of leaving them unanswered.
        std::lock_guard lock(mutex);
        if (listenFd >= 0)
            ::close(listenFd);
        listenFd = -1;
        listening = false;
        listeningChanged.notify_all();
    }

    // Joins finished connection threads; with `all`, waits for every one.
    void reapConnections(bool all)
    {
        // Finished entries are moved out under the lock and joined without it. A connection thread
        // needs the mutex to get through allowance() and record(), so joining while holding it
        // would deadlock.
        std::list<std::unique_ptr<Connection>> finished;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if (all || (*it)->done) {
                    finished.push_back(std::move(*it));
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto &connection : finished) {
            if (connection->thread.joinable())
                connection->thread.join();
            ::close(connection->fd);
        }
    }

    // Sets the flag first, then ends blocked reads and sends by shutting the sockets down, and
    // sleeps by signalling `wake`; only then can the joins finish soon. A second call finds an
    // empty list and does no harm, which lets both the acceptor and stop() use it.
    void shutDownAll()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (auto &connection : connections)
                ::shutdown(connection->fd, SHUT_RDWR);
        }
        wake.notify_all();
        reapConnections(true);
        running = false;
    }

    void record(const Request &request)
    {
        std::lock_guard lock(mutex);
        requests.append(request);
    }

    // Collects bytes until the blank line that ends the headers. Returns nothing when the client
    // closes, takes too long or the server stops; serve() then drops the connection without
    // recording a request.
    QByteArray readHead(int fd)
    {
        QByteArray head;
        const auto until = Clock::now() + std::chrono::milliseconds(kHeaderTimeoutMs);
        char buffer[4096];
        while (!head.contains("\r\n\r\n") && head.size() < kMaxHeaderBytes) {
            if (isStopping() || Clock::now() >= until)
                return {};
            pollfd pfd{fd, POLLIN, 0};
            // Waits in slices of 100 ms so that the loop condition and both checks above run
            // again.
            if (::poll(&pfd, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return {};
            head.append(buffer, got);
        }
        return head;
    }

    void answer(int fd, int status, const QByteArray &extraHeaders = {})
    {
        const QByteArray body = statusText(status) + "\n";
        const QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status)
            + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"
            + extraHeaders + "Connection: close\r\n\r\n" + body;
        sendAll(fd, response.constData(), response.size());
    }

    // Takes up to `wanted` bytes of send allowance: waits for the throttle's
    // slot and shortens the chunk at an armed cut. Returns -1 when stopping,
    // and 0 with `cutHere` set when this connection is the one to cut.
    qint64 allowance(qint64 wanted, bool &cutHere, quint64 born)
    {
        cutHere = false;
        if (!alive(born))
            return -1;
        Clock::time_point slot;
        qint64 chunk = wanted;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return -1;
            if (cutBudget == 0) {
                cutBudget = cutEvery > 0 ? cutEvery : -1;
                cutHere = true;
                return 0;
            }
            if (cutBudget > 0) {
                chunk = std::min(chunk, cutBudget);
                cutBudget -= chunk;
            }
            const Clock::time_point now = Clock::now();
            slot = now;
            if (throttle > 0) {
                // Small chunks at low rates keep the flow even.
                chunk = std::min(chunk, std::max<qint64>(1024, throttle / 20));
                slot = std::max(now, nextSendSlot);
                nextSendSlot = slot + std::chrono::microseconds(chunk * 1000000 / throttle);
            }
        }
        if (slot > Clock::now() && !sleepUntil(slot))
            return -1;
        return chunk;
    }

    void serve(int fd)
    {
        const quint64 born = birth();
        const QByteArray head = readHead(fd);
        if (head.isEmpty())
            return;
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        if (requestLine.size() != 3) {
            request.status = 400;
            record(request);
            answer(fd, 400);
            return;
        }
        request.method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        request.path
            = QUrl::fromPercentEncoding(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
                request.range = line.mid(colon + 1).trimmed();
        }

        if (!alive(born))
            return;
        bool refusing;
        {
            std::lock_guard lock(mutex);
            refusing = Clock::now() < refuseUntil;
        }
        if (refusing) {
            request.status = 503;
            record(request);
            answer(fd, 503, "Retry-After: 1\r\n");
            return;
        }
        if (request.method != "GET" && request.method != "HEAD") {
            request.status = 405;
            record(request);
            answer(fd, 405, "Allow: GET, HEAD\r\n");
            return;
        }
        const QStringList segments = request.path.split('/', Qt::SkipEmptyParts);
        const QString filePath = QDir(folder).filePath(segments.join('/'));
        if (!request.path.startsWith('/') || segments.contains("..") || segments.isEmpty()
            || !QFileInfo(filePath).isFile()) {
            request.status = 404;
            record(request);
            answer(fd, 404);
            return;
        }
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            request.status = 404;
            record(request);
            answer(fd, 404);
            return;
        }
        const qint64 size = file.size();
        std::optional<ByteRange> range;
        if (!request.range.isEmpty() && !parseRange(request.range, size, range)) {
            request.status = 416;
            record(request);
            answer(fd, 416, "Content-Range: bytes */" + QByteArray::number(size) + "\r\n");
            return;
        }
        const qint64 first = range ? range->first : 0;
        const qint64 last = range ? range->last : size - 1;
        const qint64 length = last - first + 1;
        request.status = range ? 206 : 200;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(request.status) + ' ' + statusText(request.status)
            + "\r\nContent-Type: " + contentType(filePath) + "\r\nContent-Length: " + QByteArray::number(length)
            + "\r\nAccept-Ranges: bytes\r\n";
        if (range)
            response += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                + QByteArray::number(size) + "\r\n";
        response += "Connection: close\r\n\r\n";
        if (!sendAll(fd, response.constData(), response.size()) || request.method == "HEAD") {
            record(request);
            return;
        }

        file.seek(first);
        qint64 left = length;
        while (left > 0) {
            bool cutHere = false;
            const qint64 chunk = allowance(std::min<qint64>(left, 64 * 1024), cutHere, born);
            if (chunk < 0)
                break;
            if (cutHere) {
                // Recorded first: the client may look as soon as it sees the end.
                request.cut = true;
                record(request);
                // The client sees the connection end before the promised length.
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            const QByteArray data = file.read(chunk);
            if (data.size() != chunk || !sendAll(fd, data.constData(), data.size()))
                break;
            std::shared_ptr<const BodyObserver> notify;
            {
                std::lock_guard lock(mutex);
                bodyBytes += chunk;
                notify = observer;
            }
            if (notify && *notify)
                (*notify)(request.path, chunk);
            request.bodyBytes += chunk;
            left -= chunk;
        }
        record(request);
    }
};

MediaServer::MediaServer(QString folder, double lifetimeSeconds) : m_state(std::make_shared<State>())
{
    m_state->folder = std::move(folder);
    m_state->lifetimeSeconds = lifetimeSeconds;
}

MediaServer::~MediaServer()
{
    // The acceptor holds a plain pointer to the state, so it has to be joined before the state can
    // go.
    stop();
}

bool MediaServer::start(QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (m_state->listenFd >= 0) {
            ::close(m_state->listenFd);
            m_state->listenFd = -1;
        }
        return false;
    };
    if (m_state->running || m_state->acceptor.joinable() || m_state->isStopping())
        return fail(QStringLiteral("started before; a server starts once"));
    if (!QFileInfo(m_state->folder).isDir())
        return fail(QStringLiteral("no such folder: ") + m_state->folder);

    m_state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_state->listenFd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Inherited by the accepted connections: their leftovers must not keep
    // setOnline(true) from listening on the same port again.
    const int yes = 1;
    ::setsockopt(m_state->listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, so several servers can run side by side;
    // getsockname() below tells which it chose.
    address.sin_port = 0;
    if (::bind(m_state->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_state->listenFd, 64) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    socklen_t length = sizeof address;
    if (::getsockname(m_state->listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_state->port = ntohs(address.sin_port);

    // A negative lifetime counts as 0.
    m_state->deadline
        = Clock::now() + std::chrono::milliseconds(qint64(std::max(0.0, m_state->lifetimeSeconds) * 1000));
    // Set before the thread starts; the acceptor clears it on its way out, and setting it later
    // could overwrite that.
    m_state->running = true;
    m_state->listening = true;
    State *state = m_state.get();
    m_state->acceptor = std::thread([state] { state->acceptLoop(); });
    return true;
}

// Waits for the acceptor and the connection threads. It may be called again, after the lifetime
// has ended or on a server never started, since each step allows for nothing being left to do.
// Afterwards start() refuses.
void MediaServer::stop()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    // Joined first, so that no other thread adds connections or touches listenFd during the rest.
    if (m_state->acceptor.joinable())
        m_state->acceptor.join();
    m_state->shutDownAll();
    std::lock_guard lock(m_state->mutex);
    if (m_state->listenFd >= 0) {
        ::close(m_state->listenFd);
        m_state->listenFd = -1;
    }
}

bool MediaServer::isRunning() const
{
    return m_state->running;
}

quint16 MediaServer::port() const
{
    return m_state->port;
}

QString MediaServer::url(const QString &path) const
{
    QString relative = path;
    // "/clip.mp4" and "clip.mp4" give the same link. The path is added as it stands, so a caller
    // must encode characters that a URL does not allow.
    while (relative.startsWith('/'))
        relative.remove(0, 1);
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_state->port) + relative;
}

void MediaServer::setThrottle(qint64 bytesPerSecond)
{
    std::lock_guard lock(m_state->mutex);
    m_state->throttle = std::max<qint64>(0, bytesPerSecond);
    // Drops the reservations made at the old rate; after a very slow one, the next chunk would
    // otherwise still wait for its slot. A chunk already waiting keeps its time.
    m_state->nextSendSlot = Clock::now();
}

void MediaServer::cutConnectionAfter(qint64 bodyBytes)
{
    std::lock_guard lock(m_state->mutex);
    // 0 cuts the next body before its first byte, and a negative value disarms. cutEvery is left
    // alone, so repeated cuts resume after this one.
    m_state->cutBudget = bodyBytes < 0 ? -1 : bodyBytes;
}

void MediaServer::cutConnectionEvery(qint64 bodyBytes)
{
    std::lock_guard lock(m_state->mutex);
    m_state->cutEvery = bodyBytes <= 0 ? -1 : bodyBytes;
    // Arms the first cut at once; 0 or less turns off both the repetition and any cut still armed.
    m_state->cutBudget = m_state->cutEvery;
}

bool MediaServer::setOnline(bool online, int timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->stopping || !m_state->acceptor.joinable())
        return false;
    // Only a request: the acceptor carries it out on its next pass, as the socket is its own. On a
    // time-out the result is false, but the request stands and may still take effect later.
    m_state->offline = !online;
    return m_state->listeningChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, online] {
        return m_state->stopping || m_state->listening == online;
    }) && !m_state->stopping;
}

void MediaServer::setBodyObserver(BodyObserver observer)
{
    // An empty function is accepted and switches the observer off, since serve() tests it before
    // calling.
    auto shared = std::make_shared<const BodyObserver>(std::move(observer));
    std::lock_guard lock(m_state->mutex);
    m_state->observer = std::move(shared);
}

void MediaServer::setSilent(bool silent)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (silent && !m_state->silent)
            ++m_state->silences;
        m_state->silent = silent;
    }
    m_state->wake.notify_all();
}

void MediaServer::refuseFor(double seconds)
{
    std::lock_guard lock(m_state->mutex);
    // 0 or less ends a refusal that is still running.
    m_state->refuseUntil = Clock::now() + std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000));
}

qint64 MediaServer::bodyBytesServed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->bodyBytes;
}

QList<MediaServer::Request> MediaServer::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

void MediaServer::resetCounters()
{
    // A transfer under way is not affected: its later chunks count from 0, and its request is
    // listed when it ends, with all the bytes it sent.
    std::lock_guard lock(m_state->mutex);
    m_state->bodyBytes = 0;
    m_state->requests.clear();
}

} // namespace burbtest
