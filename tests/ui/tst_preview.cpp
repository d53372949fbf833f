/*
 * Serves thumbnails from a small HTTP server on this machine and checks what the video card's
 * preview box makes of them, mostly by looking at pixels grabbed from it. A test starts
 * PictureServer, opens the window, has a video analysed whose JSON names the thumbnail's address,
 * and then waits for the picture or for previewSettled. The server and the window share one thread
 * and one event loop, so the waits must keep that loop running or no request would be answered.
 * The paths the server records show whether a request was made at all.
 */
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkProxy>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "ui/BurbPreviewBox.h"
#include "ui/BurbVideoCard.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

namespace {
// Blue bands 70 wide at both sides, red between: shows how it is cropped.
QByteArray stripedPicture()
{
    // The bands cover columns 0 to 69 and 130 to 199, which leaves 60 red columns in the middle.
    QImage image(200, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(0, 0, 70, 50, Qt::blue);
    p.fillRect(130, 0, 70, 50, Qt::blue);
    // The painter has to be finished with the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves /picture.png; holds /slow.png open without answering; 404 otherwise.
class PictureServer : public QTcpServer {
public:
    QStringList paths;
    // Guarded pointers: a socket that has been deleted reads as null instead of dangling.
    QList<QPointer<QTcpSocket>> held;
    QHash<QString, QByteArray> files; // more pictures, by path

    PictureServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // With the socket as context, the handler goes away together with it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // The request starts with "GET /picture.png HTTP/1.1", so the second part
                    // between spaces is the path. With fewer parts value() gives an empty path,
                    // which is answered with 404.
                    const QString path = QString::fromLatin1(request.split(' ').value(1));
                    paths << path;
                    if (path == QLatin1String("/slow.png")) {
                        // Neither answered nor closed, so the request stays pending until the
                        // client gives it up.
                        held << socket;
                        return;
                    }
                    // The built-in picture wins over an entry in files with the same path.
                    const bool found = path == QLatin1String("/picture.png") || files.contains(path);
                    const QByteArray body = path == QLatin1String("/picture.png") ? stripedPicture()
                        : files.contains(path)                                    ? files.value(path)
                                                                                  : QByteArray("no");
                    // The length is that of the body in bytes, and the client is told not to reuse
                    // the connection, so each request arrives on a socket of its own.
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                        + QByteArray("Connection: close\r\nContent-Length: ") + QByteArray::number(body.size())
                        + "\r\n\r\n" + body);
                    // Closes only after the written bytes have gone out.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path) const
    {
        // The port is picked by the system when the server starts to listen, so the address is
        // usable only after openWithServer().
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

// The window, and the server its preview pictures come from.
bool openWithServer(WindowFixture &s, PictureServer &server)
{
    // Listening comes first; if it fails, the window is not opened.
    return server.listen(QHostAddress::LocalHost) && s.open();
}

BurbPreviewBox *preview(const WindowFixture &s)
{
    return s.window->videoCard()->preview();
}

// Analyses a video whose thumbnail is at `thumbnail`; false unless it was found.
bool analyseWith(WindowFixture &s, const QString &thumbnail, const QString &id = QStringLiteral("dQw4w9WgXcQ"))
{
    // The same id goes into the JSON and into the watch address. The steps stop at the first
    // failure, so the video is looked at only after an analysis that went through.
    return s.setVideo(
               burbtest::videoJson(id, QStringLiteral("Лягушки"), 1000, {{QStringLiteral("thumbnail"), thumbnail}}))
        && s.analyse(QStringLiteral("https://www.youtube.com/watch?v=") + id) && s.model->video().has_value();
}
} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Keeps a proxy set up on the machine from catching the requests to the local server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        BurbTheme::apply();
    }

    void pictureFillsTheBoxCropped()
    {
        PictureServer server; // outlives the window
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        QVERIFY(analyseWith(s, server.url(QStringLiteral("/picture.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(preview(s)->hasPicture(), 10000);
        // One entry: the picture is asked for once, not again for each update of the card.
        QCOMPARE(server.paths, QStringList{QStringLiteral("/picture.png")});
        const QImage shown = preview(s)->grab().toImage();
        QCOMPARE(shown.size(), QSize(116, 68));
        // Scaled to the box's height (68/50, 272 wide), so 78 points are cut
        // off each side: 17 points of each blue band remain, the middle is
        // red, and nothing is letterboxed.
        QCOMPARE(shown.pixelColor(58, 34), QColor(Qt::red));
        // Rows 2 and 65 lie close to the top and bottom edges, where bars would show if the whole
        // picture were fitted in.
        QCOMPARE(shown.pixelColor(58, 2), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(58, 65), QColor(Qt::red));
        // Columns 8 and 108 lie inside the remaining blue: 0 to 16 on the left, 99 to 115 on the
        // right.
        QCOMPARE(shown.pixelColor(8, 34), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(108, 34), QColor(Qt::blue));
        QVERIFY(!settled.isEmpty());
    }

    // YouTube's previews are WebP; JPEG is the other usual one. A picture that
    // does not decode keeps the placeholder.
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shows");
        QTest::newRow("webp") << "maxresdefault.webp" << true;
        QTest::newRow("jpeg") << "hqdefault.jpg" << true;
        QTest::newRow("broken") << "broken.webp" << false;
    }

    void formats()
    {
        QFETCH(QString, name);
        QFETCH(bool, shows);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        if (name.startsWith("broken")) {
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("RIFF\x10\0\0\0WEBPVP8 garbage that is no picture");
        } else {
            // Made by ffmpeg, as the video service's own are.
            QProcess ffmpeg;
            // Needs ffmpeg on the path. It picks the encoder from the file's extension and writes
            // a single red frame.
            ffmpeg.start(
                "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=200x50", "-frames:v", "1", file});
            // Also false when the program could not be started.
            QVERIFY(ffmpeg.waitForFinished(60000));
            QCOMPARE(ffmpeg.exitCode(), 0);
        }
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        PictureServer server;
        // Stored with the leading slash, as the path stands in the request.
        server.files.insert("/" + name, picture.readAll());
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        QVERIFY(analyseWith(s, server.url("/" + name)));
        // Settling is awaited, not the picture, because the broken file has to reach an end as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(!settled.isEmpty(), 10000);
        QCOMPARE(preview(s)->hasPicture(), shows);
        if (shows) {
            // WebP and JPEG are lossy here and may shift the colour a little, so a range is
            // checked and not the exact red.
            const QColor middle = preview(s)->grab().toImage().pixelColor(58, 34);
            QVERIFY2(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60, qPrintable(middle.name()));
        }
    }

    void onlyWebAddressesAreLoaded_data()
    {
        // None of these is a complete http address: two have another scheme, one has none, and the
        // last has an IPv6 bracket that is never closed.
        QTest::addColumn<QString>("thumbnail");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("no scheme") << "127.0.0.1/picture.png";
        QTest::newRow("not an address") << "http://[::1";
    }
    void onlyWebAddressesAreLoaded()
    {
        QFETCH(QString, thumbnail);
        PictureServer server;
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        QVERIFY(analyseWith(s, thumbnail));
        // The box settles even when nothing is loaded, so whoever waits for the preview is not
        // left waiting.
        QTRY_VERIFY(!settled.isEmpty());
        QVERIFY(!preview(s)->hasPicture());
        // Leaves time for a stray request to reach the server before its list is found empty.
        QTest::qWait(50);
        QVERIFY(server.paths.isEmpty());
    }

    void failedLoadKeepsThePlaceholder()
    {
        PictureServer server;
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        QVERIFY(analyseWith(s, server.url(QStringLiteral("/missing.png"))));
        // Shows that the request was really sent, so the missing picture is due to the 404 and not
        // to a refused address.
        QTRY_COMPARE_WITH_TIMEOUT(server.paths, QStringList{QStringLiteral("/missing.png")}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled.count() >= 1, 10000);
        QVERIFY(!preview(s)->hasPicture());
        // The placeholder symbol is green on the inset tile.
        const QImage shown = preview(s)->grab().toImage();
        // Column 6 is near the left edge, away from the symbol in the middle.
        QVERIFY(burbtest::near(shown.pixelColor(6, 34), BurbTheme::inset(), 2));
        bool green = false;
        // Looks along two rows across the middle, columns 44 to 71 around the centre at 58, and
        // stops at the first green. No single pixel has to belong to the symbol.
        for (int x = 44; x < 72 && !green; ++x)
            green = burbtest::near(shown.pixelColor(x, 34), BurbTheme::green(), 10)
                || burbtest::near(shown.pixelColor(x, 24), BurbTheme::green(), 10);
        QVERIFY(green);
    }

    void newerVideoAbortsTheOlderRequest()
    {
        PictureServer server;
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QVERIFY(analyseWith(s, server.url(QStringLiteral("/slow.png")), QStringLiteral("aaaaaaaaaaa")));
        // The first request must have reached the server; otherwise there would be nothing to
        // abort.
        QTRY_COMPARE_WITH_TIMEOUT(server.held.size(), 1, 10000);
        QPointer<QTcpSocket> first = server.held.first();
        QVERIFY(analyseWith(s, server.url(QStringLiteral("/picture.png")), QStringLiteral("bbbbbbbbbbb")));
        QTRY_VERIFY_WITH_TIMEOUT(preview(s)->hasPicture(), 10000);
        // The client closed the older connection.
        QTRY_VERIFY_WITH_TIMEOUT(!first || first->state() == QAbstractSocket::UnconnectedState, 10000);
        // A late answer to the old request would not replace the picture.
        QCOMPARE(preview(s)->grab().toImage().pixelColor(58, 34), QColor(Qt::red));
    }

    void clearingTheLinkDropsThePicture()
    {
        PictureServer server;
        WindowFixture s;
        QVERIFY(openWithServer(s, server));
        QVERIFY(analyseWith(s, server.url(QStringLiteral("/picture.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(preview(s)->hasPicture(), 10000);
        s.model->setUrl(QString());
        // The check follows without the event loop running in between, so the picture has to go
        // within these calls.
        s.model->scheduleAnalysis();
        QVERIFY(!preview(s)->hasPicture());
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
