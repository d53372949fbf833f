// Renders the main window in six states into PNG files:
//   burblet_screens <output folder>
// empty.png, video.png (with a preview picture served from 127.0.0.1),
// downloading.png (45 %, the kwa bubble up), sheet.png (four jobs, two queued),
// webp-preview.png (the preview as YouTube serves it, WebP) and
// outdated-ytdlp.png (a yt-dlp too old, with the button that updates it).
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
#include "ui/BurbPreviewBox.h"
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

QByteArray previewPicture(const char *format)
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
    image.save(&buffer, format);
    return bytes;
}

// Answers every request with the picture.
class PictureServer : public QTcpServer {
public:
    PictureServer(QByteArray body, QByteArray type) : m_body(std::move(body)), m_type(std::move(type))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_type
                        + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(m_body.size())
                        + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
    QByteArray m_type;
};

QByteArray videoJsonAt(const PictureServer &server, const char *picture)
{
    return "{\"id\":\"dQw4w9WgXcQ\",\"title\":\"Лягушачий хор на закате — 4K, звуки пруда для сна и работы\","
           "\"uploader\":\"Пруд и камыш\",\"duration\":3723.4,\"thumbnail\":\"http://127.0.0.1:"
        + QByteArray::number(server.serverPort()) + "/" + picture + "\",\"filesize_approx\":734003200}";
}

// Prints the outcome and hands it back, so that one failed picture does not stop the others but
// still reaches the exit code.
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

    PictureServer server(previewPicture("PNG"), "image/png");
    PictureServer webpServer(previewPicture("WEBP"), "image/webp");
    if (!server.listen(QHostAddress::LocalHost) || !webpServer.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    burbbench::FakeTools tools(videoJsonAt(server, "thumb.png"));
    const QString folder = QDir::temp().filePath(QStringLiteral("burblet-screens/Загрузки"));

    RealScheduler scheduler;
    const auto deps = [&](const QString &statePath, const burbbench::FakeTools &with) {
        BurbDependencies d;
        d.scheduler = &scheduler;
        d.statePath = statePath;
        d.defaultFolder = folder;
        d.toolContext = [&with] { return with.context(); };
        d.chooseFolder = [](const QString &) { return std::optional<QString>(); };
        d.openFolder = [](const QString &) {};
        return d;
    };
    bool ok = true;

    {
        BurbViewModel model(deps(tools.root.filePath(QStringLiteral("state1/state.json")), tools));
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
            JobState::paused, 0.0, JobStatus(JobStatus::Kind::queued), now - 60, folder);
        data.jobs << makeJob(QStringLiteral("Квакша на подоконнике: час дождя"), QStringLiteral("k1w2a3k4w5a"),
            JobState::paused, 0.0, JobStatus(JobStatus::Kind::queued), now - 30, folder);
        data.queue = {data.jobs[3].id, data.jobs[2].id}; // waiting their turn, in this order
        data.queueHeld = true;                           // after a stop: they wait for a start
        if (!StateStore::save(data, statePath)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(statePath));
            return 1;
        }
        BurbViewModel model(deps(statePath, tools));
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

    {
        // The preview as YouTube sends it: a WebP picture.
        burbbench::FakeTools webpTools(videoJsonAt(webpServer, "maxresdefault.webp"));
        BurbViewModel model(deps(webpTools.root.filePath(QStringLiteral("state3/state.json")), webpTools));
        BurbWindow window(&model, &scheduler);
        window.show();
        model.setUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        model.scheduleAnalysis();
        bool shown = false;
        QObject::connect(window.videoCard(), &BurbVideoCard::previewSettled,
            [&] { shown = model.video().has_value() && !window.videoCard()->preview()->picture().isNull(); });
        if (!burbbench::waitUntil([&] { return shown; }, 10000)) {
            std::fprintf(stderr, "the WebP preview did not show (is qt6-image-formats-plugins installed?)\n");
            return 1;
        }
        burbbench::pump(200);
        ok &= save(window.grab().toImage(), out + QStringLiteral("/webp-preview.png"));
        model.shutdown();
    }

    {
        // A yt-dlp too old for the download's command line: said beside the
        // link, with the button that replaces it.
        burbbench::FakeTools oldTools(videoJsonAt(server, "thumb.png"), {}, "2023.03.04");
        BurbViewModel model(deps(oldTools.root.filePath(QStringLiteral("state4/state.json")), oldTools));
        BurbWindow window(&model, &scheduler);
        window.show();
        if (!burbbench::waitUntil([&] { return model.ytDlp().problem == YtDlpCheck::Problem::outdated; }, 10000)) {
            std::fprintf(stderr, "the old yt-dlp was not told\n");
            return 1;
        }
        model.setUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        model.scheduleAnalysis();
        if (!burbbench::waitUntil(
                [&] { return model.analysis().kind == AnalysisState::Kind::ytDlpOutdated; }, 10000)) {
            std::fprintf(stderr, "the analysis did not tell the old yt-dlp: %s\n",
                qPrintable(NoticeText::of(model.analysis())));
            return 1;
        }
        burbbench::pump(300);
        ok &= save(window.grab().toImage(), out + QStringLiteral("/outdated-ytdlp.png"));
        model.shutdown();
    }
    return ok ? 0 : 1;
}
