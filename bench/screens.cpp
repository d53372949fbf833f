// Renders the main window in four states into PNG files:
//   burblet_screens <output folder>
// empty.png, video.png (with a preview picture served from 127.0.0.1),
// downloading.png (45 %, the kwa bubble up) and sheet.png (three jobs).
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QNetworkProxy>
#include <QPainter>
#include <QPainterPath>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

#include "BenchSupport.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbTheme.h"
#include "ui/BurbVideoCard.h"
#include "controller/BurbViewModel.h"
#include "ui/BurbWindow.h"
#include "ui/KwaBubble.h"
#include "ui/NoticeText.h"
#include "model/PersistedData.h"
#include "model/ReferenceDate.h"
#include "controller/Scheduler.h"
#include "model/StateStore.h"

using namespace burb;

namespace {

QByteArray previewPicture()
{
    // A calm pond at dusk, drawn here so nothing is fetched from outside.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(0x1b, 0x3b, 0x5a));
    sky.setColorAt(0.55, QColor(0xf0, 0x9a, 0x5a));
    sky.setColorAt(1, QColor(0x2a, 0x4a, 0x2a));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd8, 0x8a));
    p.drawEllipse(QPointF(470, 170), 46, 46);
    QPainterPath hills;
    hills.moveTo(0, 250);
    hills.cubicTo(150, 180, 300, 260, 420, 215);
    hills.cubicTo(520, 180, 600, 230, 640, 220);
    hills.lineTo(640, 360);
    hills.lineTo(0, 360);
    p.fillPath(hills, QColor(0x1f, 0x44, 0x28));
    p.setBrush(QColor(0x2e, 0x6b, 0x9a, 200));
    p.drawRect(0, 290, 640, 70);
    p.setBrush(QColor(0x5c, 0xc0, 0x44));
    p.drawEllipse(QPointF(170, 315), 70, 16);
    p.drawEllipse(QPointF(420, 330), 52, 12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every request with the picture.
class PictureServer : public QTcpServer {
public:
    explicit PictureServer(QByteArray body) : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
};

bool save(const QImage &image, const QString &path)
{
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

DownloadJob makeJob(const QString &title, const QString &videoID, JobState state, double progress,
    const JobStatus &message, double createdAt, const QString &folder)
{
    VideoInfo info;
    info.id = videoID;
    info.title = title;
    info.uploader = QStringLiteral("Пруд и камыш");
    DownloadJob job = DownloadJob::create(
        QStringLiteral("https://www.youtube.com/watch?v=") + videoID, info, folder, QStringLiteral("none"), createdAt);
    job.state = state;
    job.progress = progress;
    job.setStatus(message);
    return job;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    BurbTheme::apply();

    PictureServer server(previewPicture());
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    const QByteArray json
        = "{\"id\":\"dQw4w9WgXcQ\",\"title\":\"Лягушачий хор на закате — 4K, звуки пруда для сна и работы\","
          "\"uploader\":\"Пруд и камыш\",\"duration\":3723.4,\"thumbnail\":\"http://127.0.0.1:"
        + QByteArray::number(server.serverPort()) + "/thumb.png\",\"filesize_approx\":734003200}";
    burbbench::FakeTools tools(json);
    const QString folder = QDir::temp().filePath(QStringLiteral("burblet-screens/Загрузки"));

    RealScheduler scheduler;
    const auto deps = [&](const QString &statePath) {
        BurbDependencies d;
        d.scheduler = &scheduler;
        d.statePath = statePath;
        d.defaultFolder = folder;
        d.toolContext = [&tools] { return tools.context(); };
        d.chooseFolder = [](const QString &) { return std::optional<QString>(); };
        d.openFolder = [](const QString &) {};
        return d;
    };
    bool ok = true;

    {
        BurbViewModel model(deps(tools.root.filePath(QStringLiteral("state1/state.json"))));
        BurbWindow window(&model, &scheduler);
        window.show();
        burbbench::pump(300);
        ok &= save(window.grab().toImage(), out + QStringLiteral("/empty.png"));

        model.setUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        model.scheduleAnalysis();
        bool settled = false;
        QObject::connect(
            window.videoCard(), &BurbVideoCard::previewSettled, [&] { settled = model.video().has_value(); });
        if (!burbbench::waitUntil([&] { return settled; }, 10000)) {
            std::fprintf(stderr, "the video was not found: %s\n", qPrintable(NoticeText::of(model.analysis())));
            return 1;
        }
        burbbench::pump(200);
        ok &= save(window.grab().toImage(), out + QStringLiteral("/video.png"));

        model.startNewOrResume();
        if (!burbbench::waitUntil([&] { return model.selectedJob() && model.selectedJob()->progress > 0.4; }, 10000)) {
            std::fprintf(stderr, "the download did not start: %s\n", qPrintable(NoticeText::of(model.notice())));
            return 1;
        }
        burbbench::pump(400);
        ok &= save(window.grab().toImage(), out + QStringLiteral("/downloading.png"));
        model.shutdown();
    }

    {
        const QString statePath = tools.root.filePath(QStringLiteral("state2/state.json"));
        PersistedData data;
        data.folder = folder;
        data.cookiesBrowser = QStringLiteral("firefox");
        const double now = ReferenceDate::now();
        data.jobs << makeJob(QStringLiteral("Как квакают травяные лягушки: полевая запись"),
            QStringLiteral("a1b2c3d4e5f"), JobState::finished, 1.0,
            JobStatus(JobStatus::Kind::finished), now - 7200, folder);
        data.jobs << makeJob(QStringLiteral("Лягушачий хор на закате — 4K, звуки пруда для сна и работы"),
            QStringLiteral("dQw4w9WgXcQ"), JobState::paused, 0.455,
            JobStatus(JobStatus::Kind::stopped), now - 600, folder);
        data.jobs << makeJob(QStringLiteral("Пузырьки в аквариуме крупным планом"), QStringLiteral("z9y8x7w6v5u"),
            JobState::paused, 0.0, JobStatus(JobStatus::Kind::waiting), now - 60, folder);
        if (!StateStore::save(data, statePath)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
            return 1;
        }
        BurbViewModel model(deps(statePath));
        model.setSelectedJobID(data.jobs[1].id);
        BurbWindow window(&model, &scheduler);
        window.show();
        window.setShowingJobs(true);
        burbbench::pump(400);
        QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage sheet = window.jobsSheet()->grab().toImage();
        QPainter p(&shot);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(shot.rect(), QColor(0, 0, 0, 90)); // the window behind a sheet is dimmed
        const QPoint at((shot.width() - sheet.width()) / 2, 0);
        for (int i = 12; i > 0; --i) { // soft shadow
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 10));
            p.drawRoundedRect(QRectF(at, sheet.size()).adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
        }
        p.drawImage(at, sheet);
        p.setPen(QPen(BurbTheme::edge(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at, sheet.size()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.end();
        ok &= save(shot, out + QStringLiteral("/sheet.png"));
    }
    return ok ? 0 : 1;
}
