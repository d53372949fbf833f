#include <QtTest>

#include <QStorageInfo>

#include <QDirIterator>
#include <QStandardPaths>

#include <unistd.h>

#include "controller/BurbViewModel.h"
#include "ManualScheduler.h"
#include "controller/OutputFile.h"
#include "model/Graphemes.h"
#include "tools/NameLimit.h"
#include "ui/NoticeText.h"
#include "model/StateStore.h"
#include "MediaFixtures.h"
#include "MediaServer.h"
#include "ToolHome.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=burbDash01");

QStringList filesIn(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    names.sort();
    return names;
}

// The codec types of a file's streams, as ffprobe reports them.
QStringList streamTypes(const QString &file)
{
    QProcess probe;
    probe.start(ToolHome::realFfprobe().value_or(QStringLiteral("ffprobe")),
        {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
    if (!probe.waitForFinished(30000))
        return {"ffprobe did not finish"};
    QStringList types = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    types.sort();
    return types;
}

// A 64 MiB exFAT image on a loop device, mounted through exfat-fuse for
// the life of the object; `error` says why not.
struct ExFatImage {
    QString mountPoint;
    QString device;
    QString error;

    static QString run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return program + ": " + QString::fromLocal8Bit(process.readAll()).trimmed();
        if (output)
            *output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return {};
    }

    ExFatImage(const QString &dir, const QString &mkfs, const QString &mount, const QString &losetup)
        : m_losetup(losetup)
    {
        const QString image = dir + "/card.img";
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(64LL << 20)) {
            error = "cannot make " + image;
            return;
        }
        file.close();
        mountPoint = dir + "/card";
        QDir().mkpath(mountPoint);
        if (!(error = run(mkfs, {image})).isEmpty() || !(error = run(losetup, {"-f", "--show", image}, &device)).isEmpty())
            return;
        error = run(mount, {device, mountPoint});
        m_mounted = error.isEmpty();
    }
    ~ExFatImage()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {mountPoint});
        if (!device.isEmpty())
            run(m_losetup, {"-d", device});
    }

private:
    QString m_losetup;
    bool m_mounted = false;
};

} // namespace

// The whole road of a download through the controller, with the real yt-dlp,
// ffmpeg and deno fetching a DASH presentation from a local server.
class TestRealDownload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void downloadsToFinishedFile();
    void stopThenContinueFromPartialFiles();
    void folderAndTitleStayLiteral_data();
    void folderAndTitleStayLiteral();
    void fullDiskMidDownloadNeverEndsInABrokenFile_data();
    void fullDiskMidDownloadNeverEndsInABrokenFile();
    void plainDownloadKeepsItsPartAfterAFailedWrite();
    void longTitlesDownloadWhole_data();
    void longTitlesDownloadWhole();
    void exFatFolderTakesTheName_data();
    void exFatFolderTakesTheName();
    void savedNameTooLongIsFittedOnce();

private:
    BurbViewModel &analysed();
    std::optional<DownloadJob> downloadTitled(const QString &title, const QString &folder = {});

    MediaFixture m_dash;
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<ToolHome> m_tools;
    std::unique_ptr<QTemporaryDir> m_dir;
    ManualScheduler m_scheduler;
    BurbDependencies m_deps;
    std::unique_ptr<BurbViewModel> m_vm;
};

void TestRealDownload::initTestCase()
{
    const auto fixture = dashFixture();
    QVERIFY2(fixture.ok(), fixture.ok() ? "" : qPrintable(fixture.error().description()));
    m_dash = fixture.value();
}

void TestRealDownload::init()
{
    m_server = std::make_unique<MediaServer>(m_dash.folder);
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_tools = std::make_unique<ToolHome>();
    const auto installed = m_tools->install(m_server->url(m_dash.entry));
    QVERIFY2(installed.ok(), installed.ok() ? "" : qPrintable(installed.error().description()));
    m_dir = std::make_unique<QTemporaryDir>();

    m_deps = BurbDependencies{};
    m_deps.scheduler = &m_scheduler;
    m_deps.statePath = m_dir->path() + "/state/BurbletMaravel/state.json";
    m_deps.defaultFolder = m_dir->path() + "/Загрузки";
    const ToolPaths::Context context = m_tools->context();
    m_deps.toolContext = [context] { return context; };
    m_vm = std::make_unique<BurbViewModel>(m_deps);
}

void TestRealDownload::cleanup()
{
    if (m_vm && m_vm->isBusy()) {
        m_vm->stopDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isBusy(), 20000);
    }
    m_vm.reset();
    m_server.reset();
    m_tools.reset();
}

BurbViewModel &TestRealDownload::analysed()
{
    m_vm->setUrl(videoLink);
    m_vm->scheduleAnalysis();
    m_scheduler.advance(0.65);
    return *m_vm;
}

void TestRealDownload::downloadsToFinishedFile()
{
    BurbViewModel &vm = analysed();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.analyzing(), 60000);
    QVERIFY2(vm.video().has_value(), qPrintable(NoticeText::of(vm.analysis())));
    QCOMPARE(vm.analysis().kind, AnalysisState::Kind::found);

    // Every status the job shows during the download, as the window would.
    QList<JobStatus> shown;
    QObject listening; // the connection ends with this test, however it ends
    connect(&vm, &BurbViewModel::jobChanged, &listening, [&vm, &shown](const QUuid &) {
        const JobStatus status = vm.jobs().first().status;
        if (shown.isEmpty() || !(shown.last() == status))
            shown << status;
    });
    vm.startNewOrResume();
    QVERIFY(vm.isBusy());
    QTRY_COMPARE(vm.kwaPulse(), 1); // once yt-dlp runs
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 120000);
    const DownloadJob job = vm.jobs().first();
    // No failure on the way; each part's progress, then the merge.
    QStringList kinds;
    bool video = false, audio = false, merging = false;
    for (const JobStatus &s : shown) {
        kinds << s.raw().section(';', 0, 0);
        QVERIFY2(s.kind() != JobStatus::Kind::failing, qPrintable(s.raw()));
        video = video || (s.kind() == JobStatus::Kind::progress && s.part() == JobStatus::Part::video);
        audio = audio || (s.kind() == JobStatus::Kind::progress && s.part() == JobStatus::Part::audio);
        merging = merging || s.kind() == JobStatus::Kind::merging;
    }
    QVERIFY2(video && audio && merging, qPrintable(kinds.join(" | ")));
    QVERIFY2(job.state == JobState::finished, qPrintable(job.status.raw()));
    QCOMPARE(job.progress, 1.0);
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::finished));
    QCOMPARE(vm.kwaRepetitions(), 3);

    const QStringList files = filesIn(job.folderPath);
    QCOMPARE(files, QStringList{job.outputBase + ".mkv"});
    QCOMPARE(streamTypes(job.folderPath + '/' + files.first()), (QStringList{"audio", "video"}));
}

void TestRealDownload::stopThenContinueFromPartialFiles()
{
    BurbViewModel &vm = analysed();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.analyzing(), 60000);
    QVERIFY2(vm.video().has_value(), qPrintable(NoticeText::of(vm.analysis())));

    // Slow enough to stop in the middle.
    m_server->resetCounters();
    m_server->setThrottle(400 * 1024);
    vm.startNewOrResume();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->bodyBytesServed() > m_dash.totalBytes / 4, 60000);
    vm.stopDownload();
    QCOMPARE(vm.notice(), Notice::of(Notice::Kind::stopping));
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 20000);
    DownloadJob job = vm.jobs().first();
    QCOMPARE(job.state, JobState::paused);
    QCOMPARE(job.status.kind(), JobStatus::Kind::stopped);
    const QStringList partial = filesIn(job.folderPath);
    QVERIFY2(!partial.filter(".part").isEmpty(), qPrintable(partial.join(", ")));
    QVERIFY(partial.filter(".mkv").filter(QRegularExpression("\\.mkv$")).isEmpty());

    m_server->setThrottle(0);
    vm.resumeSelected();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 120000);
    job = vm.jobs().first();
    QVERIFY2(job.state == JobState::finished, qPrintable(job.status.raw()));
    QCOMPARE(job.attempts, 2);
    QCOMPARE(filesIn(job.folderPath), QStringList{job.outputBase + ".mkv"});
    // Continued, not started over: little more than one copy crossed the wire.
    QVERIFY2(m_server->bodyBytesServed() < qint64(1.1 * double(m_dash.totalBytes)),
        qPrintable(QStringLiteral("%1 of %2").arg(m_server->bodyBytesServed()).arg(m_dash.totalBytes)));
}

// yt-dlp expands shell variables in --paths and --output; a title or a folder
// that holds "$PATH" or "${HOME}" must still name the file literally.
void TestRealDownload::folderAndTitleStayLiteral_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("outputBase");
    QTest::newRow("dollars") << "/a $HOME dir ${PATH}"
                             << "How to set $PATH on Linux ${HOME} $$ [burbDash01]";
    // yt-dlp strips the ends of --paths.
    QTest::newRow("folder ending in a space") << "/Видео "
                                              << "Лягушки [burbDash01]";
}

void TestRealDownload::folderAndTitleStayLiteral()
{
    QFETCH(QString, folder);
    QFETCH(QString, outputBase);
    DownloadJob job;
    job.id = QUuid::createUuid();
    job.url = videoLink;
    job.videoID = "burbDash01";
    job.title = "How to set $PATH on Linux";
    job.folderPath = m_dir->path() + folder;
    job.outputBase = outputBase;
    job.cookiesBrowser = "none";
    job.concurrentFragments = 2;
    job.status = JobStatus(JobStatus::Kind::waiting);
    QVERIFY(StateStore::save(PersistedData{{job}, m_deps.defaultFolder, "none"}, m_deps.statePath).ok());
    m_vm = std::make_unique<BurbViewModel>(m_deps);

    m_vm->resume(job.id);
    QVERIFY(m_vm->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isBusy(), 120000);
    const DownloadJob done = m_vm->jobs().first();
    QVERIFY2(done.state == JobState::finished, qPrintable(done.status.raw()));
    QCOMPARE(filesIn(job.folderPath), QStringList{job.outputBase + ".mkv"});
    // Nothing landed anywhere else under the test's folder.
    QDirIterator all(m_dir->path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList elsewhere;
    while (all.hasNext()) {
        const QString path = all.next();
        if (!path.startsWith(job.folderPath + '/') && !path.startsWith(m_dir->path() + "/state/"))
            elsewhere << path;
    }
    QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(", ")));
}

// The length of a file in seconds, as ffprobe reports it.
double duration(const QString &file)
{
    QProcess probe;
    probe.start(ToolHome::realFfprobe().value_or(QStringLiteral("ffprobe")),
        {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    if (!probe.waitForFinished(30000))
        return -1;
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

// Errors ffmpeg finds decoding the whole file; empty when it decodes cleanly.
QString decodeErrors(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(
        ToolHome::realFfmpeg().value_or(QStringLiteral("ffmpeg")), {"-v", "error", "-i", file, "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not finish");
    const QString output = QString::fromUtf8(ffmpeg.readAll()).trimmed();
    return ffmpeg.exitCode() == 0 ? output : QStringLiteral("exit %1: %2").arg(ffmpeg.exitCode()).arg(output);
}

// A file-size limit (ulimit, as FAT32's 4 GiB) cuts a stream: no retry can
// help, so the job rests without fetching more; once the limit is gone and
// the user continues, the file is whole; never "finished" with a truncated stream.
void TestRealDownload::fullDiskMidDownloadNeverEndsInABrokenFile_data()
{
    QTest::addColumn<int>("share");
    // The room left: a quarter of the media (the stream file fills up), or
    // less than one fragment (writing a fragment fails).
    QTest::newRow("stream fills the disk") << 4;
    QTest::newRow("fragment does not fit") << 200;
}

void TestRealDownload::fullDiskMidDownloadNeverEndsInABrokenFile()
{
    QFETCH(int, share);
    BurbViewModel &vm = analysed();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.analyzing(), 60000);
    QVERIFY2(vm.video().has_value(), qPrintable(NoticeText::of(vm.analysis())));
    QVERIFY(m_tools->setWriteLimit(m_dash.totalBytes / share));

    vm.startNewOrResume();
    QTRY_VERIFY_WITH_TIMEOUT(vm.jobs().first().state != JobState::downloading, 120000);
    DownloadJob job = vm.jobs().first();
    QVERIFY2(job.state == JobState::paused, qPrintable(job.status.raw()));
    QCOMPARE(job.status.kind(), JobStatus::Kind::fileTooLarge);
    QVERIFY(!vm.isBusy());
    QCOMPARE(m_scheduler.pendingCount(), 0); // nothing more is fetched until the user says so
    QVERIFY(!OutputFile::find(job.folderPath, job.outputBase));
    // The stream cut by the failed write starts over; nothing half-written stays.
    QVERIFY2(filesIn(job.folderPath).filter(".part").isEmpty(), qPrintable(filesIn(job.folderPath).join(", ")));
    QCOMPARE(job.progress, 0.0); // the video stream is gone, and the gauge says so
    const QString fileSystem = QString::fromUtf8(QStorageInfo(job.folderPath).fileSystemType());
    QCOMPARE(job.status.kind(), JobStatus::Kind::fileTooLarge);
    QCOMPARE(job.status.detail(), fileSystem);

    QVERIFY(m_tools->setWriteLimit(std::nullopt)); // room again
    vm.resumeSelected();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 120000);
    job = vm.jobs().first();
    QVERIFY2(job.state == JobState::finished, qPrintable(job.status.raw()));
    QCOMPARE(job.attempts, 2);
    const QString file = job.folderPath + '/' + job.outputBase + ".mkv";
    QCOMPARE(OutputFile::find(job.folderPath, job.outputBase), std::optional(file));
    QCOMPARE(streamTypes(file), (QStringList{"audio", "video"}));
    QCOMPARE(decodeErrors(file), QString());
    QVERIFY2(qAbs(duration(file) - 40.0) < 0.5, qPrintable(QString::number(duration(file))));
}

// One progressive file (plain HTTP, no ".ytdl"): a failed write leaves a
// ".part" that resumes from its size, so it is kept and nothing is fetched twice.
void TestRealDownload::plainDownloadKeepsItsPartAfterAFailedWrite()
{
    const auto clip = progressiveFixture();
    QVERIFY2(clip.ok(), clip.ok() ? "" : qPrintable(clip.error().description()));
    MediaServer server(clip.value().folder);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY(m_tools->setTarget(server.url(clip.value().entry)).ok());
    const qint64 size = QFileInfo(clip.value().folder + '/' + clip.value().entry).size();

    BurbViewModel &vm = analysed();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.analyzing(), 60000);
    QVERIFY2(vm.video().has_value(), qPrintable(NoticeText::of(vm.analysis())));
    QVERIFY(m_tools->setWriteLimit(size / 2));
    vm.startNewOrResume();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 120000);
    DownloadJob job = vm.jobs().first();
    QCOMPARE(job.status.kind(), JobStatus::Kind::fileTooLarge);
    const QStringList parts = filesIn(job.folderPath).filter(QRegularExpression("\\.part$"));
    QCOMPARE(parts.size(), 1);
    const qint64 kept = QFileInfo(job.folderPath + '/' + parts.first()).size();
    QVERIFY2(kept > 0, qPrintable(parts.first()));

    QVERIFY(m_tools->setWriteLimit(std::nullopt));
    server.resetCounters();
    vm.resumeSelected();
    QTRY_VERIFY_WITH_TIMEOUT(!vm.isBusy(), 120000);
    job = vm.jobs().first();
    QVERIFY2(job.state == JobState::finished, qPrintable(job.status.raw()));
    // The second attempt went on from the kept bytes (yt-dlp's first look at
    // the file may read a little before it asks for the range).
    // That first look is one plain request, whose bytes the server may have
    // pushed into the socket before yt-dlp hung up: only ranges count.
    bool resumed = false;
    qint64 ranged = 0;
    int plain = 0;
    for (const MediaServer::Request &request : server.requests()) {
        resumed = resumed || (request.status == 206 && request.range == "bytes=" + QByteArray::number(kept) + "-");
        if (request.status == 206)
            ranged += request.bodyBytes;
        else if (request.status == 200)
            ++plain;
    }
    QVERIFY(resumed);
    QVERIFY2(ranged <= size - kept,
        qPrintable(QStringLiteral("%1 ranged bytes for %2 missing").arg(ranged).arg(size - kept)));
    QVERIFY2(plain <= 1, qPrintable(QStringLiteral("%1 plain requests: fetched from the start again").arg(plain)));
    const auto file = OutputFile::find(job.folderPath, job.outputBase);
    QVERIFY2(file, qPrintable(filesIn(job.folderPath).join(", ")));
    QCOMPARE(QFileInfo(*file).size(), size);
    QCOMPARE(decodeErrors(*file), QString());
}


void TestRealDownload::longTitlesDownloadWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kept"); // characters of the title the name keeps at least
    // 255 bytes a name here, less yt-dlp's suffixes (".f0.mp4.part-Frag12.part",
    // ".temp.mkv") and the id: 120 ASCII and 100 Cyrillic fit whole, CJK
    // (3 bytes) and emoji (4) are cut.
    QTest::newRow("120 ASCII") << QString(120, 'a') << 120;
    QTest::newRow("100 Cyrillic") << QString::fromUtf16(u"ж").repeated(100) << 100;
    QTest::newRow("90 Japanese") << QString::fromUtf16(u"蛙").repeated(90) << 60;
    QTest::newRow("60 emoji") << QString::fromUtf16(u"🐸").repeated(60) << 45;
}

// Analyses a page whose title is `title`, with the DASH presentation in it,
// and downloads it to the end through the controller (into `folder` when
// given). The job as it ended; no value when the analysis found nothing.
std::optional<DownloadJob> TestRealDownload::downloadTitled(const QString &title, const QString &folder)
{
    // yt-dlp's generic extractor reads the title from <title>; the 2023 one
    // adds " (1)" to an embedded video's title, which the checks allow for.
    QTemporaryDir pages;
    QFile page(pages.filePath("page.html"));
    if (!pages.isValid() || !page.open(QIODevice::WriteOnly))
        return std::nullopt;
    page.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                              "<video controls><source src=\"%2\" type=\"application/dash+xml\"></video></body></html>\n")
                   .arg(title.toHtmlEscaped(), m_server->url(m_dash.entry))
                   .toUtf8());
    page.close();
    MediaServer pageServer(pages.path());
    if (!pageServer.start() || !m_tools->route(QStringLiteral("burbTitle01"), pageServer.url("page.html")).ok())
        return std::nullopt;
    if (!folder.isEmpty()) {
        m_deps.defaultFolder = folder;
        m_vm = std::make_unique<BurbViewModel>(m_deps);
    }
    m_vm->setUrl(QStringLiteral("https://www.youtube.com/watch?v=burbTitle01"));
    m_vm->scheduleAnalysis();
    m_scheduler.advance(0.65);
    if (!QTest::qWaitFor([this] { return !m_vm->analyzing(); }, 60000) || !m_vm->video()
        || !m_vm->video()->title.startsWith(title)) {
        qWarning() << "analysis:" << NoticeText::of(m_vm->analysis()) << (m_vm->video() ? m_vm->video()->title : "");
        return std::nullopt;
    }
    m_vm->startNewOrResume();
    if (!QTest::qWaitFor([this] { return !m_vm->isBusy(); }, 120000))
        qWarning() << "the download still runs";
    return m_vm->jobs().first();
}

// The name made of the title holds in the folder with every suffix yt-dlp
// adds on the way, and the video downloads whole, at the first attempt.
static QString finishedWholeAtOnce(const DownloadJob &job)
{
    if (job.state != JobState::finished)
        return QStringLiteral("not finished: ") + job.status.raw();
    if (job.attempts != 1)
        return QStringLiteral("%1 attempts").arg(job.attempts);
    const QString name = job.outputBase + ".mkv";
    if (filesIn(job.folderPath) != QStringList{name})
        return QStringLiteral("in the folder: ") + filesIn(job.folderPath).join(", ");
    const QString file = job.folderPath + '/' + name;
    if (streamTypes(file) != QStringList{"audio", "video"})
        return QStringLiteral("streams: ") + streamTypes(file).join(", ");
    if (std::abs(duration(file) - 40.0) >= 1.0)
        return QStringLiteral("lasts %1 s").arg(duration(file));
    return decodeErrors(file);
}

void TestRealDownload::longTitlesDownloadWhole()
{
    QFETCH(QString, title);
    QFETCH(int, kept);
    const std::optional<DownloadJob> job = downloadTitled(title);
    QVERIFY(job);
    const QString whole = finishedWholeAtOnce(*job);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
    QVERIFY((job->outputBase + ".mkv").toUtf8().size() <= NameLimit::of(job->folderPath));
    QVERIFY2(job->outputBase.startsWith(Graphemes::first(title, kept)), qPrintable(job->outputBase));
}

void TestRealDownload::exFatFolderTakesTheName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start"); // what the name begins with
    // exFAT refuses these (exfat-fuse says "No such file or directory").
    QTest::newRow("FAT's refused characters") << "Что?: *\"<>|\\ end." << "Что" + QString(10, ' ') + "end.";
    // 270 bytes, yet 90 of the 255 UTF-16 units a name holds there.
    QTest::newRow("90 Japanese") << QString::fromUtf16(u"蛙").repeated(90) << QString::fromUtf16(u"蛙").repeated(90);
    // Four units a flag: cut by the units, not by the 120 characters.
    QTest::newRow("120 flags") << QString::fromUtf16(u"🇷🇺").repeated(120) << QString::fromUtf16(u"🇷🇺").repeated(45);
}

// An exFAT file system (a loop image through exfat-fuse, as a memory card):
// the name is one it takes, and the video downloads whole into it. Needs
// root, /dev/fuse and the Debian packages exfat-fuse and exfatprogs; the
// kernel here has neither vfat nor exfat, so FAT itself is covered by the
// naming table of tst_downloadjob and tst_namelimit.
void TestRealDownload::exFatFolderTakesTheName()
{
    QFETCH(QString, title);
    QFETCH(QString, start);
    const QString mkfs = QStandardPaths::findExecutable("mkfs.exfat");
    const QString mount = QStandardPaths::findExecutable("mount.exfat-fuse");
    const QString losetup = QStandardPaths::findExecutable("losetup");
    if (::geteuid() != 0 || !QFileInfo::exists("/dev/fuse") || mkfs.isEmpty() || mount.isEmpty() || losetup.isEmpty())
        QSKIP("no exFAT to mount here: needs root, /dev/fuse, exfat-fuse and exfatprogs");
    ExFatImage card(m_dir->path(), mkfs, mount, losetup);
    QVERIFY2(card.error.isEmpty(), qPrintable(card.error));
    QCOMPARE(NameLimit::roomOf(card.mountPoint).units, 255);

    const std::optional<DownloadJob> job = downloadTitled(title, card.mountPoint + "/Видео");
    QVERIFY(job);
    const QString whole = finishedWholeAtOnce(*job);
    QVERIFY2(whole.isEmpty(), qPrintable(whole));
    QVERIFY2(job->outputBase.startsWith(start), qPrintable(job->outputBase));
    QVERIFY(job->outputBase.size() + FileName::suffixReserve <= 255);
}

// A saved job keeps the name its partial files carry; a name the folder
// refuses (saved by a build that cut by characters alone) makes the real
// yt-dlp fail with "File name too long", and the job gets a fitted name
// once and finishes.
void TestRealDownload::savedNameTooLongIsFittedOnce()
{
    const QString title = QString::fromUtf16(u"蛙").repeated(90);
    DownloadJob job;
    job.id = QUuid::createUuid();
    job.url = videoLink;
    job.videoID = "burbDash01";
    job.title = title;
    job.folderPath = m_dir->path() + "/Видео";
    job.outputBase = title + " [burbDash01]"; // 283 bytes
    job.cookiesBrowser = "none";
    job.concurrentFragments = 2;
    job.status = JobStatus(JobStatus::Kind::waiting);
    QVERIFY(StateStore::save(PersistedData{{job}, m_deps.defaultFolder, "none"}, m_deps.statePath).ok());
    m_vm = std::make_unique<BurbViewModel>(m_deps);

    m_vm->resume(job.id);
    QTRY_COMPARE_WITH_TIMEOUT(m_vm->jobs().first().state, JobState::retrying, 60000);
    const QString fitted = m_vm->jobs().first().outputBase;
    QVERIFY2(fitted.toUtf8().size() + FileName::suffixReserve <= NameLimit::of(job.folderPath), qPrintable(fitted));
    QVERIFY(fitted.startsWith(Graphemes::first(title, 60)));
    m_scheduler.advance(5);
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isBusy(), 120000);
    const DownloadJob done = m_vm->jobs().first();
    QVERIFY2(done.state == JobState::finished, qPrintable(done.status.raw()));
    QCOMPARE(done.attempts, 2);
    QCOMPARE(done.outputBase, fitted);
    QCOMPARE(filesIn(job.folderPath), QStringList{fitted + ".mkv"});
    QCOMPARE(streamTypes(job.folderPath + '/' + fitted + ".mkv"), (QStringList{"audio", "video"}));
}

QTEST_GUILESS_MAIN(TestRealDownload)
#include "tst_realdownload.moc"
