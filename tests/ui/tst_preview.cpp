#include <QBuffer>
#include <QNetworkProxy>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "BurbPreviewBox.h"
#include "BurbVideoCard.h"
#include "BurbTheme.h"
#include "BurbWindow.h"
#include "UiFixture.h"

using namespace burb;
using burbtest::UiWorld;

namespace {
// Blue bands 70 wide at both sides, red between: shows how it is cropped.
QByteArray stripedPicture()
{
    QImage image(200, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(0, 0, 70, 50, Qt::blue);
    p.fillRect(130, 0, 70, 50, Qt::blue);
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
    QList<QPointer<QTcpSocket>> held;

    PictureServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QString path = QString::fromLatin1(request.split(' ').value(1));
                    paths << path;
                    if (path == QLatin1String("/slow.png")) {
                        held << socket;
                        return;
                    }
                    const QByteArray body = path == QLatin1String("/picture.png") ? stripedPicture() : QByteArray("no");
                    socket->write((path == QLatin1String("/picture.png") ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                                  + QByteArray("Connection: close\r\nContent-Length: ") + QByteArray::number(body.size())
                                  + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
};
} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    struct Setup {
        UiWorld world;
        PictureServer server;
        std::unique_ptr<BurbViewModel> model;
        std::unique_ptr<BurbWindow> window;

        Setup()
        {
            QVERIFY(server.listen(QHostAddress::LocalHost));
            model = world.makeModel();
            window = std::make_unique<BurbWindow>(model.get(), &world.scheduler);
            window->show();
        }
        ~Setup()
        {
            window.reset();
            model.reset();
        }
        BurbPreviewBox *preview() const { return window->videoCard()->preview(); }
        void analyse(const QString &thumbnail, const QString &id = QStringLiteral("dQw4w9WgXcQ"))
        {
            QJsonObject json = UiWorld::videoJson(id);
            json.insert(QStringLiteral("thumbnail"), thumbnail);
            world.setVideo(json);
            UiWorld::analyse(*model, world.scheduler, QStringLiteral("https://www.youtube.com/watch?v=") + id);
            QVERIFY(model->video().has_value());
        }
    };

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        BurbTheme::apply();
    }

    void pictureFillsTheBoxCropped()
    {
        Setup s;
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        s.analyse(s.server.url(QStringLiteral("/picture.png")));
        QTRY_VERIFY_WITH_TIMEOUT(s.preview()->hasPicture(), 10000);
        QCOMPARE(s.server.paths, QStringList{QStringLiteral("/picture.png")});
        const QImage shown = s.preview()->grab().toImage();
        QCOMPARE(shown.size(), QSize(116, 68));
        // Scaled to the box's height (68/50, 272 wide), so 78 points are cut
        // off each side: 17 points of each blue band remain, the middle is
        // red, and nothing is letterboxed.
        QCOMPARE(shown.pixelColor(58, 34), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(58, 2), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(58, 65), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(8, 34), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(108, 34), QColor(Qt::blue));
        QVERIFY(!settled.isEmpty());
    }

    void onlyWebAddressesAreLoaded_data()
    {
        QTest::addColumn<QString>("thumbnail");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("no scheme") << "127.0.0.1/picture.png";
        QTest::newRow("not an address") << "http://[::1";
    }
    void onlyWebAddressesAreLoaded()
    {
        QFETCH(QString, thumbnail);
        Setup s;
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        s.analyse(thumbnail);
        QTRY_VERIFY(!settled.isEmpty());
        QVERIFY(!s.preview()->hasPicture());
        QTest::qWait(50);
        QVERIFY(s.server.paths.isEmpty());
    }

    void failedLoadKeepsThePlaceholder()
    {
        Setup s;
        QSignalSpy settled(s.window->videoCard(), &BurbVideoCard::previewSettled);
        s.analyse(s.server.url(QStringLiteral("/missing.png")));
        QTRY_COMPARE_WITH_TIMEOUT(s.server.paths, QStringList{QStringLiteral("/missing.png")}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(settled.count() >= 1, 10000);
        QVERIFY(!s.preview()->hasPicture());
        // The placeholder symbol is green on the inset tile.
        const QImage shown = s.preview()->grab().toImage();
        QVERIFY(burbtest::near(shown.pixelColor(6, 34), BurbTheme::inset(), 2));
        bool green = false;
        for (int x = 44; x < 72 && !green; ++x)
            green = burbtest::near(shown.pixelColor(x, 34), BurbTheme::green(), 10)
                    || burbtest::near(shown.pixelColor(x, 24), BurbTheme::green(), 10);
        QVERIFY(green);
    }

    void newerVideoAbortsTheOlderRequest()
    {
        Setup s;
        s.analyse(s.server.url(QStringLiteral("/slow.png")), QStringLiteral("aaaaaaaaaaa"));
        QTRY_COMPARE_WITH_TIMEOUT(s.server.held.size(), 1, 10000);
        QPointer<QTcpSocket> first = s.server.held.first();
        s.analyse(s.server.url(QStringLiteral("/picture.png")), QStringLiteral("bbbbbbbbbbb"));
        QTRY_VERIFY_WITH_TIMEOUT(s.preview()->hasPicture(), 10000);
        // The client closed the older connection.
        QTRY_VERIFY_WITH_TIMEOUT(!first || first->state() == QAbstractSocket::UnconnectedState, 10000);
        // A late answer to the old request would not replace the picture.
        QCOMPARE(s.preview()->grab().toImage().pixelColor(58, 34), QColor(Qt::red));
    }

    void clearingTheLinkDropsThePicture()
    {
        Setup s;
        s.analyse(s.server.url(QStringLiteral("/picture.png")));
        QTRY_VERIFY_WITH_TIMEOUT(s.preview()->hasPicture(), 10000);
        s.model->setUrl(QString());
        s.model->scheduleAnalysis();
        QVERIFY(!s.preview()->hasPicture());
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
