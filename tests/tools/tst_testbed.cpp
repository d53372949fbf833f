// The test bed the real-tool tests stand on: the media server and the
// yt-dlp stand-in. Their faults would show up elsewhere only as puzzles.
#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MediaServer.h"
#include "tools/ProcessRunner.h"
#include "ToolHome.h"
#include "tools/ToolPaths.h"

using burbtest::MediaServer;
using burbtest::ToolHome;

namespace {

// The Range rows below spell this size out in their texts ("/100000", 99990, 99975), and the
// throttle tests derive their timings from it, so a change here has to be carried into those too.
constexpr qint64 kDataSize = 100000;

// Makes every byte depend on its offset, so a body served from the wrong place does not compare
// equal. The i / 251 term breaks the period of 256 that i * 7 alone would have: byte 256 would
// equal byte 0, but becomes (1792 + 1) & 0xff = 1.
QByteArray dataBytes()
{
    QByteArray data(kDataSize, '\0');
    for (qint64 i = 0; i < kDataSize; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}

// What one request brought back. The defaults describe a failure: status stays 0 unless a complete
// header block arrived, and headers and body are then empty, so tests can tell "no answer" from an
// HTTP error.
struct Reply {
    bool connected = false;
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool reset = false; // the connection broke instead of ending
};

// A minimal blocking HTTP client: one request, read to the end.
Reply fetch(quint16 port, const QByteArray &requestHead)
{
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    // Applies to each recv, not to the whole transfer. A server that goes quiet without closing
    // ends the read loop after 20 seconds instead of hanging the test, while a slow but steady
    // trickle may take longer in total.
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    reply.connected = true;
    ::send(fd, requestHead.constData(), size_t(requestHead.size()), MSG_NOSIGNAL);
    // Reads until the server closes the connection; Content-Length is not consulted. That is how a
    // body shorter than its announced length can be seen, and it means the server has to close
    // after each response for this to return promptly.
    QByteArray all;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // An expired receive timeout also comes back as a negative result, so it sets the flag as
        // well.
        if (got < 0)
            reply.reset = true;
        // Zero is the orderly end and a negative value an error. Either way the bytes received so
        // far are kept and parsed below.
        if (got <= 0)
            break;
        all.append(buffer, got);
    }
    ::close(fd);
    // Without the blank line that ends the header block, nothing is parsed and status remains 0.
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    // Splitting at '\n' leaves a '\r' on each line but the last, which trimmed() removes from the
    // header values. In a status line such as "HTTP/1.1 206 Partial Content", item 1 is 206;
    // value() gives an empty item, hence 0, when the line is too short.
    const QList<QByteArray> lines = all.left(end).split('\n');
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Cuts at the first colon only, so a value may hold more of them. A header that appears
        // twice keeps its last value.
        if (colon > 0)
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    reply.body = all.mid(end + 4);
    return reply;
}

// The path goes out exactly as given, so callers encode it themselves and can also send malformed
// ones. Each header line in extra must bring its own "\r\n", because the final "\r\n" here is the
// blank line that ends the request.
Reply get(quint16 port, const QByteArray &path, const QByteArray &extra = {})
{
    return fetch(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
}

} // namespace

// The files in m_folder are written once and shared, while init() and cleanup() give each test,
// and each data row, a server of its own. Counters, request log, throttle and armed faults
// therefore start fresh, which is why tests can compare exact totals.
class TestTestBed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void servesWholeFiles();
    void ranges_data();
    void ranges();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void headSendsNoBody();
    void countsBodyBytes();
    void throttleIsSharedByAllConnections();
    void throttleChangesMidResponse();
    void cutsOneConnectionOnce();
    void refusesWithinTheWindow();
    void stopsByItselfAfterItsLifetime();
    void stopEndsOpenTransfers();

    void standInRewritesArguments_data();
    void standInRewritesArguments();
    void standInRoutesLinks();
    void homeContext();

private:
    QString writeFakeYtDlp(const QString &folder, const QByteArray &help);

    QTemporaryDir m_folder;
    // The expected content of data.bin, kept in memory so that bodies and slices can be compared
    // without reading the file back.
    QByteArray m_data;
    std::unique_ptr<MediaServer> m_server;
};

void TestTestBed::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_data = dataBytes();
    QFile data(m_folder.filePath("data.bin"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(m_data);
    data.close();
    // Gives the tests a folder to ask for in place of a file, and a parent for the manifest, whose
    // name holds a space so that URL decoding gets exercised.
    QVERIFY(QDir().mkpath(m_folder.filePath("sub/dir")));
    QFile manifest(m_folder.filePath("sub/a b.mpd"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write("<MPD/>\n");
}

void TestTestBed::init()
{
    // The lifetime of 120 is meant to outlast any single test; expiry is tried separately with a
    // server living 0.5. If a check in here fails, Qt Test does not run the test function.
    m_server = std::make_unique<MediaServer>(m_folder.path(), 120.0);
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(m_server->isRunning());
    QVERIFY(m_server->port() > 0);
}

void TestTestBed::cleanup()
{
    m_server.reset();
}

void TestTestBed::servesWholeFiles()
{
    const Reply reply = get(m_server->port(), "/data.bin");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.headers.value("content-length"), QByteArray::number(kDataSize));
    QCOMPARE(reply.headers.value("accept-ranges"), QByteArray("bytes"));
    QVERIFY(reply.body == m_data);

    // Three things at once: "%20" is decoded to find the file, the query after '?' plays no part
    // in the lookup, and the .mpd ending decides the content type.
    const Reply manifest = get(m_server->port(), "/sub/a%20b.mpd?x=1");
    QCOMPARE(manifest.status, 200);
    QCOMPARE(manifest.headers.value("content-type"), QByteArray("application/dash+xml"));
    QCOMPARE(manifest.body, QByteArray("<MPD/>\n"));
    // url() puts the path in as it is: the space is not encoded.
    QCOMPARE(m_server->url("/sub/a b.mpd"), QStringLiteral("http://127.0.0.1:%1/sub/a b.mpd").arg(m_server->port()));
}

void TestTestBed::ranges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first"); // of the body within the file
    // -1 marks a row in which no file bytes may be sent; ranges() then skips the body comparison
    // and expects a served count of 0.
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("contentRange"); // empty: none

    QTest::newRow("head of file") << QByteArray("bytes=0-9") << 206 << qint64(0) << qint64(10)
                                  << QByteArray("bytes 0-9/100000");
    // Positions are inclusive and the last byte is 99999, so 99990 to the end is 10 bytes.
    QTest::newRow("open end") << QByteArray("bytes=99990-") << 206 << qint64(99990) << qint64(10)
                              << QByteArray("bytes 99990-99999/100000");
    // A suffix counts from the end: 100000 - 25 = 99975.
    QTest::newRow("suffix") << QByteArray("bytes=-25") << 206 << qint64(99975) << qint64(25)
                            << QByteArray("bytes 99975-99999/100000");
    QTest::newRow("end past the file is clamped") << QByteArray("bytes=50000-999999") << 206 << qint64(50000)
                                                  << qint64(50000) << QByteArray("bytes 50000-99999/100000");
    // 100000 is the first position past the last byte, so nothing can be served, and Content-Range
    // reports only the size.
    QTest::newRow("start past the file") << QByteArray("bytes=100000-") << 416 << qint64(0) << qint64(-1)
                                         << QByteArray("bytes */100000");
    // From here on the header is one the server does not honour. It answers as if none had been
    // sent: status 200, the whole file and no Content-Range.
    QTest::newRow("reversed range ignored") << QByteArray("bytes=9-2") << 200 << qint64(0) << kDataSize << QByteArray();
    QTest::newRow("other unit ignored") << QByteArray("items=0-1") << 200 << qint64(0) << kDataSize << QByteArray();
    QTest::newRow("several ranges ignored")
        << QByteArray("bytes=0-1,5-6") << 200 << qint64(0) << kDataSize << QByteArray();
}

// Checks each row from both sides: what the client received and what the server recorded about it.
void TestTestBed::ranges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    QFETCH(QByteArray, contentRange);

    const Reply reply = get(m_server->port(), "/data.bin", "Range: " + range + "\r\n");
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.headers.value("content-range"), contentRange);
    if (length >= 0) {
        QCOMPARE(reply.headers.value("content-length"), QByteArray::number(length));
        QVERIFY(reply.body == m_data.mid(first, length));
        QCOMPARE(m_server->bodyBytesServed(), length);
    } else {
        QCOMPARE(m_server->bodyBytesServed(), qint64(0));
    }
    // Holds because init() started a new server for this row. The log keeps the Range value as
    // sent, even where the server ignored it.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).range, range);
    QCOMPARE(m_server->requests().at(0).status, status);
}

void TestTestBed::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("missing") << QByteArray("/nothing.bin");
    QTest::newRow("folder") << QByteArray("/sub/dir");
    QTest::newRow("root") << QByteArray("/");
    // This path would lead to data.bin, which exists inside the served folder. The 404 thus shows
    // that the ".." segment itself is refused, not merely a path that ends up outside; the next
    // row asks the same of a segment that is ".." only after decoding.
    QTest::newRow("parent segment") << QByteArray("/sub/../data.bin");
    QTest::newRow("encoded parent segment") << QByteArray("/sub/%2e%2e/data.bin");
    QTest::newRow("not absolute") << QByteArray("data.bin");
}

void TestTestBed::refusesWhatIsNotAFile()
{
    QFETCH(QByteArray, path);
    const Reply reply = get(m_server->port(), path);
    QCOMPARE(reply.status, 404);
    // The count covers bytes of served files, so a refusal leaves it at 0.
    QCOMPARE(m_server->bodyBytesServed(), qint64(0));
}

// HEAD has to announce the same length as GET while sending and counting no body. A method that is
// neither gets 405.
void TestTestBed::headSendsNoBody()
{
    const Reply reply = fetch(m_server->port(), "HEAD /data.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.headers.value("content-length"), QByteArray::number(kDataSize));
    QVERIFY(reply.body.isEmpty());
    QCOMPARE(m_server->bodyBytesServed(), qint64(0));
    QCOMPARE(fetch(m_server->port(), "POST /data.bin HTTP/1.1\r\n\r\n").status, 405);
}

void TestTestBed::countsBodyBytes()
{
    QCOMPARE(get(m_server->port(), "/data.bin").status, 200);
    QCOMPARE(get(m_server->port(), "/data.bin", "Range: bytes=10-19\r\n").status, 206);
    QCOMPARE(get(m_server->port(), "/missing").status, 404);
    // 100000 for the whole file, 10 for the range 10-19 and nothing for the 404.
    QCOMPARE(m_server->bodyBytesServed(), kDataSize + 10);
    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).path, QStringLiteral("/data.bin"));
    QCOMPARE(requests.at(0).bodyBytes, kDataSize);
    QCOMPARE(requests.at(1).bodyBytes, qint64(10));
    QCOMPARE(requests.at(2).status, 404);
    // Clears the total and the request log together.
    m_server->resetCounters();
    QCOMPARE(m_server->bodyBytesServed(), qint64(0));
    QVERIFY(m_server->requests().isEmpty());
}

void TestTestBed::throttleIsSharedByAllConnections()
{
    // Two transfers of 100000 bytes at 200000 bytes per second together
    // cannot take less than about a second.
    m_server->setThrottle(200000);
    QElapsedTimer clock;
    clock.start();
    Reply other;
    // fetch() blocks, so the second transfer needs a thread of its own to overlap with the first.
    std::thread second([&] { other = get(m_server->port(), "/data.bin"); });
    const Reply first = get(m_server->port(), "/data.bin");
    // Joined before the clock is read, so the time covers both transfers, and before other is
    // read, since the thread writes to it.
    second.join();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(first.body == m_data);
    QVERIFY(other.body == m_data);
    // With a limit per connection, each transfer would need only about half a second and this
    // would fail. 850 instead of 1000 leaves room for an initial burst and timer error.
    QVERIFY2(elapsed >= 850, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_server->bodyBytesServed(), 2 * kDataSize);
}

void TestTestBed::throttleChangesMidResponse()
{
    // A crawl that is lifted while the transfer runs.
    m_server->setThrottle(2000);
    Reply reply;
    std::thread client([&] { reply = get(m_server->port(), "/data.bin"); });
    // The transfer must have begun before the limit is lifted. At 2000 bytes per second the whole
    // file would take about 50 seconds, so the next check finds it still under way.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->bodyBytesServed() > 0, 10000);
    QVERIFY(m_server->bodyBytesServed() < kDataSize);
    // Zero means no limit. It has to reach the response already running, or the client would go on
    // crawling.
    m_server->setThrottle(0);
    client.join();
    QVERIFY(reply.body == m_data);
}

void TestTestBed::cutsOneConnectionOnce()
{
    // The allowance runs across responses: the first body uses up 100000 bytes, which leaves 30000
    // for the second.
    m_server->cutConnectionAfter(kDataSize + 30000);
    const Reply whole = get(m_server->port(), "/data.bin");
    QVERIFY(whole.body == m_data);
    const Reply cut = get(m_server->port(), "/data.bin", "Range: bytes=100-\r\n");
    QCOMPARE(cut.status, 206);
    // The header still promises all 99900 bytes; only the body falls short, as with a real dropped
    // connection.
    QCOMPARE(cut.headers.value("content-length"), QByteArray::number(kDataSize - 100));
    QCOMPARE(cut.body.size(), 30000);
    QVERIFY(cut.body == m_data.mid(100, 30000));
    QCOMPARE(m_server->bodyBytesServed(), kDataSize + 30000);
    QVERIFY(m_server->requests().at(1).cut);
    QVERIFY(!m_server->requests().at(0).cut);

    // The cut was used up by the second request, so this one runs to its end.
    const Reply after = get(m_server->port(), "/data.bin");
    QVERIFY(after.body == m_data);

    // Armed at zero: the next body gets nothing at all.
    m_server->cutConnectionAfter(0);
    const Reply empty = get(m_server->port(), "/data.bin");
    // The cut counts body bytes only: the status line and headers still arrive.
    QCOMPARE(empty.status, 200);
    QVERIFY(empty.body.isEmpty());
}

void TestTestBed::refusesWithinTheWindow()
{
    m_server->refuseFor(1.0);
    QElapsedTimer clock;
    // Started after the window was opened, so 1300 ms on this clock is surely past its one second.
    clock.start();
    const Reply refused = get(m_server->port(), "/data.bin");
    QCOMPARE(refused.status, 503);
    QCOMPARE(m_server->bodyBytesServed(), qint64(0));
    // Waits only for what is left: after a request of 40 ms that is 1260 ms. The max keeps a slow
    // request from giving a negative wait.
    QTest::qWait(int(std::max<qint64>(0, 1300 - clock.elapsed())));
    const Reply served = get(m_server->port(), "/data.bin");
    QCOMPARE(served.status, 200);
    QVERIFY(served.body == m_data);
}

// Uses a server of its own, because the one from init() lives far too long for this.
void TestTestBed::stopsByItselfAfterItsLifetime()
{
    MediaServer shortLived(m_folder.path(), 0.5);
    QVERIFY(shortLived.start());
    QCOMPARE(get(shortLived.port(), "/data.bin").status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(!shortLived.isRunning(), 10000);
    const Reply late = get(shortLived.port(), "/data.bin");
    // Either outcome is accepted: the connection is refused, or it opens but no HTTP answer comes.
    QVERIFY(!late.connected || late.status == 0);
}

void TestTestBed::stopEndsOpenTransfers()
{
    // At 1000 bytes per second the file would take about 100 seconds, so the transfer is certain
    // to be open when stop() is called.
    m_server->setThrottle(1000);
    Reply reply;
    std::thread client([&] { reply = get(m_server->port(), "/data.bin"); });
    QTRY_VERIFY_WITH_TIMEOUT(m_server->bodyBytesServed() > 0, 10000);
    QElapsedTimer clock;
    clock.start();
    m_server->stop();
    client.join();
    // The limit lies below the client's 20 second receive timeout. A stop() that left the
    // connection open and silent would let the client end only by that timeout, and fail here.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_server->isRunning());
    QVERIFY(reply.body.size() < kDataSize);
}

QString TestTestBed::writeFakeYtDlp(const QString &folder, const QByteArray &help)
{
    // Prints its parent's pid, then its arguments, one per line.
    const QString path = folder + "/fake-yt-dlp";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The quoted 'HELP' keeps the shell from expanding anything in the text, which must not itself
    // contain a line reading just HELP. printf with %s prints each argument unchanged, and an
    // empty one still gives its own line, "arg=".
    file.write("#!/bin/sh\nif [ \"$1\" = --help ]; then\ncat <<'HELP'\n" + help
        + "\nHELP\nexit 0\nfi\necho \"parent=$PPID\"\nfor a do printf 'arg=%s\\n' \"$a\"; done\n");
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void TestTestBed::standInRewritesArguments_data()
{
    QTest::addColumn<QByteArray>("help");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected");

    // --js-runtimes-cache is there as a trap: it begins with --js-runtimes, so a plain substring
    // search would wrongly take that option for known.
    const QByteArray old = "Usage: yt-dlp [OPTIONS] URL\n  --ignore-config  Do not load\n"
                           "  --js-runtimes-cache DIR   Not the same option\n  -f, --format FORMAT  Video format";
    // A left-out option takes its value with it, and the joined form --js-runtimes=deno goes too.
    // The empty argument that follows must survive.
    QTest::newRow("old release: both left out") << old << QStringList{"--js-runtimes", "--remote-components"}
                                                << QStringList{"--ignore-config", "", "--format", "bv*+ba/b",
                                                       "--output", "it's %(title)s.%(ext)s", "--", "TARGET"};
    QTest::newRow("knows one") << old + "\n  --remote-components COMPONENT, -x  Components"
                               << QStringList{"--js-runtimes"}
                               << QStringList{"--ignore-config", "--remote-components", "ejs:github", "", "--format",
                                      "bv*+ba/b", "--output", "it's %(title)s.%(ext)s", "--", "TARGET"};
    QTest::newRow("new release: nothing left out")
        << old + "\n  --js-runtimes RUNTIME  Runtimes\n  --remote-components COMPONENT  Components" << QStringList{}
        << QStringList{"--ignore-config", "--js-runtimes", "deno:/a b/deno", "--remote-components", "ejs:github",
               "--js-runtimes=deno", "", "--format", "bv*+ba/b", "--output", "it's %(title)s.%(ext)s", "--", "TARGET"};
}

void TestTestBed::standInRewritesArguments()
{
    QFETCH(QByteArray, help);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ToolHome tools(writeFakeYtDlp(folder.path(), help));
    const QString target = QStringLiteral("http://127.0.0.1:1/it's here.mpd");
    const auto installed = tools.install(target);
    QVERIFY2(installed.ok(), qPrintable(installed.ok() ? QString() : installed.error().description()));
    QCOMPARE(tools.droppedOptions(), dropped);

    const QStringList arguments{"--ignore-config", "--js-runtimes", "deno:/a b/deno", "--remote-components",
        "ejs:github", "--js-runtimes=deno", "", "--format", "bv*+ba/b", "--output", "it's %(title)s.%(ext)s", "--",
        "https://www.youtube.com/watch?v=abcdefghijk"};
    QStringList lines;
    int finishes = 0;
    int code = -1;
    burb::ProcessRunner runner;
    QVERIFY(runner
                .start(
                    tools.ytDlpPath(), arguments, QProcessEnvironment::systemEnvironment(),
                    [&](const QString &line) { lines << line; },
                    [&](const burb::ProcessRunner::Exit &exit) {
                        ++finishes;
                        code = exit.code;
                    })
                .launched());
    QTRY_COMPARE_WITH_TIMEOUT(finishes, 1, 15000);
    QCOMPARE(code, 0);

    // The stand-in became the fake (exec): the fake's parent is this process.
    QCOMPARE(lines.value(0), QStringLiteral("parent=%1").arg(QCoreApplication::applicationPid()));
    QStringList received;
    for (const QString &line : lines.mid(1))
        received << line.mid(4);
    for (QString &item : expected) {
        if (item == "TARGET")
            item = target;
    }
    QCOMPARE(received, expected);
    // The log keeps what the app passed, untouched.
    QCOMPARE(tools.calls(), QList<QStringList>{arguments});
}

void TestTestBed::standInRoutesLinks()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ToolHome tools(writeFakeYtDlp(folder.path(), "  --js-runtimes X\n  --remote-components Y"));
    QVERIFY(tools.install("http://default/a.mpd").ok());
    QVERIFY(tools.route("second0000", "http://second/b.mp4").ok());

    auto linkSeen = [&](const QString &link) {
        QStringList lines;
        int finishes = 0;
        burb::ProcessRunner runner;
        if (!runner
                 .start(
                     tools.ytDlpPath(), {"--", link}, QProcessEnvironment::systemEnvironment(),
                     [&](const QString &line) { lines << line; },
                     [&](const burb::ProcessRunner::Exit &) { ++finishes; })
                 .launched())
            return QString("not started");
        QElapsedTimer clock;
        clock.start();
        while (finishes == 0 && clock.elapsed() < 15000)
            QTest::qWait(20);
        return lines.value(2).mid(4);
    };
    QCOMPARE(linkSeen("https://www.youtube.com/watch?v=first000000"), QStringLiteral("http://default/a.mpd"));
    QCOMPARE(linkSeen("https://youtu.be/second0000"), QStringLiteral("http://second/b.mp4"));
    QVERIFY(tools.setTarget("http://other/c.mpd").ok());
    QCOMPARE(linkSeen("https://www.youtube.com/watch?v=first000000"), QStringLiteral("http://other/c.mpd"));
    QCOMPARE(linkSeen("https://youtu.be/second0000"), QStringLiteral("http://second/b.mp4"));
    QCOMPARE(tools.calls().size(), 4);
}

void TestTestBed::homeContext()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ToolHome tools(writeFakeYtDlp(folder.path(), "help"));
    QVERIFY(tools.install("http://127.0.0.1:1/x.mpd").ok());
    const auto context = tools.context();
    QCOMPARE(context.home, tools.home());
    QCOMPARE(context.bins, burb::ToolPaths::bins());
    QCOMPARE(context.environment.value("PATH"), QProcessEnvironment::systemEnvironment().value("PATH"));
    QCOMPARE(burb::ToolPaths::find("yt-dlp", context).value_or(QString()), tools.ytDlpPath());
    for (const QString &tool : QStringList{"deno", "ffmpeg", "ffprobe"}) {
        const QFileInfo link(tools.binDir() + '/' + tool);
        // isExecutable() follows the link, so a link whose target is missing fails here.
        QVERIFY2(link.isSymLink() && link.isExecutable(), qPrintable(tool));
        // The lookup must yield the link inside the home, not the program it points to.
        QCOMPARE(burb::ToolPaths::find(tool, context).value_or(QString()), link.filePath());
    }
}

// No window system is needed, but the core application is: its event loop drives the waits and the
// process callbacks.
QTEST_GUILESS_MAIN(TestTestBed)
#include "tst_testbed.moc"
