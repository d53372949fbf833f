#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "ReleaseServer.h"
#include "net/YtDlpInstaller.h"

using namespace burb;
using burbtest::ReleaseServer;

namespace {
// Small shell scripts that print a version whatever their arguments are. The releases differ in
// bytes and in version, so a test can tell which one is installed and that it runs.
const QByteArray firstRelease = "#!/bin/sh\necho 2026.08.19\n";
const QByteArray secondRelease = "#!/bin/sh\n# the next one\necho 2026.09.01\n";
const QByteArray earlier = "#!/bin/sh\necho 2023.03.04\n";

const QString noConnection = QStringLiteral("Нет связи с сервером обновлений — проверь подключение к интернету");
const QString noAnswer = QStringLiteral("Сервер обновлений не ответил вовремя — yt-dlp не обновлён");
const QString cutShort = QStringLiteral("Загрузка yt-dlp оборвалась — файл не установлен");
const QString badSum = QStringLiteral("Контрольная сумма не совпала — файл не установлен");
const QString noPython
    = QStringLiteral("Для yt-dlp нужен python3 версии 3.10 или новее — установи его и попробуй снова");

// An unreadable file gives a marker instead of nothing, so it cannot pass for an empty file in a
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes an executable file with mode 0700, replacing what was there. A short write counts as a
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Flushes the bytes before the mode is set and before anyone runs the file; Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Uses lstat, so a link is described itself and not the file it points to. A failure gives -1,
// which no real mode equals.
int modeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A temporary home and a python3 stand-in that answers the version check.
struct Home {
    // Removed with all it holds when the Home goes out of scope.
    QTemporaryDir dir;
    // Only names the folder. It exists after placeEarlier() or an install, which lets a test start
    // without it.
    QString bin() const { return dir.path() + "/.local/bin"; }
    QString target() const { return bin() + "/yt-dlp"; }

    // Writes a script that prints the given answer to a call with -c and fails with 2 on any other
    // call. "True" means the version is new enough, "False" that it is not.
    QString python(const QByteArray &answer = "True")
    {
        const QString path = dir.path() + "/python3";
        // Ends the whole run, because QVERIFY returns no value and so cannot be used in a function
        // that has to give back a path.
        if (!writeFile(path, "#!/bin/sh\n[ \"$1\" = -c ] || exit 2\necho " + answer + "\n"))
            qFatal("cannot write the python stand-in");
        return path;
    }
    // Puts the older yt-dlp in place with mode 0700, the state that checkUntouched() expects to
    // find again.
    bool placeEarlier() { return QDir().mkpath(bin()) && writeFile(target(), earlier); }
};

// Starts as a failure, so an install that does not report its end cannot look like a success.
struct Outcome {
    bool ok = false;
    QString message;
    QList<qint64> received;
};

// Runs one install to its end.
Outcome install(Home &home, const QString &release, const QString &python, int timeoutMs = 5000)
{
    YtDlpInstaller::Options options;
    options.home = home.dir.path();
    options.release = release;
    options.python = python;
    options.transferTimeoutMs = timeoutMs;
    YtDlpInstaller installer(options);
    Outcome outcome;
    bool done = false;
    QObject::connect(
        &installer, &YtDlpInstaller::progress, [&outcome](qint64 received, qint64) { outcome.received << received; });
    QObject::connect(&installer, &YtDlpInstaller::finished, [&](bool ok, const QString &message) {
        outcome.ok = ok;
        outcome.message = message;
        done = true;
    });
    installer.start();
    if (!QTest::qWaitFor([&done] { return done; }, 60000))
        outcome.message = QStringLiteral("<never finished>");
    return outcome;
}

// Really runs the file, which shows that its mode and its content are fit for use. Only standard
// output is read.
QString versionOf(const QString &program)
{
    QProcess process;
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForFinished(10000))
        return QStringLiteral("<did not run>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Nothing but the file itself is left in the folder.
QStringList leftovers(const Home &home)
{
    QStringList names
        = QDir(home.bin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("yt-dlp"));
    return names;
}
} // namespace

class TestYtDlpInstaller : public QObject {
    Q_OBJECT

private slots:
    void releaseAddressAndItsOverride()
    {
        // The caller's environment may hold an override already, which would hide the built-in
        // address.
        qunsetenv("BURBLET_YTDLP_RELEASE");
        QCOMPARE(YtDlpInstaller().releaseBase(),
            QUrl(QStringLiteral("https://github.com/yt-dlp/yt-dlp/releases/latest/download/")));
        // Given without a closing slash and expected with one, as a file name is to follow it.
        // Nothing is fetched here; the installer is only built and asked.
        qputenv("BURBLET_YTDLP_RELEASE", "http://127.0.0.1:9/mirror");
        QCOMPARE(YtDlpInstaller().releaseBase(), QUrl(QStringLiteral("http://127.0.0.1:9/mirror/")));
        qunsetenv("BURBLET_YTDLP_RELEASE");
        // With no home in the options, the target lies in the user's real home. The test reads the
        // path and does not install there.
        QCOMPARE(YtDlpInstaller().targetPath(), QDir::homePath() + "/.local/bin/yt-dlp");
    }

    void overrideFromTheEnvironmentIsUsed()
    {
        ReleaseServer server;
        server.setRelease(firstRelease);
        Home home;
        qputenv("BURBLET_YTDLP_RELEASE", server.base().toUtf8());
        const Outcome outcome = install(home, QString(), home.python());
        qunsetenv("BURBLET_YTDLP_RELEASE");
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(readAll(home.target()), firstRelease);
    }

    void goodReleaseIsInstalled()
    {
        ReleaseServer server;
        server.setRelease(firstRelease);
        Home home; // no ~/.local/bin yet
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(outcome.message, QStringLiteral("yt-dlp установлен в %1").arg(home.target()));
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS", "yt-dlp"}));
        QCOMPARE(readAll(home.target()), firstRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QVERIFY(!QFileInfo(home.target()).isSymLink());
        QCOMPARE(versionOf(home.target()), QStringLiteral("2026.08.19"));
        QVERIFY(!outcome.received.isEmpty());
        QCOMPARE(outcome.received.last(), qint64(firstRelease.size()));
        QCOMPARE(leftovers(home), QStringList());
    }

    void secondInstallReplacesTheFirst()
    {
        ReleaseServer server;
        server.setRelease(firstRelease);
        Home home;
        QVERIFY(install(home, server.base(), home.python()).ok);
        server.setRelease(secondRelease);
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(readAll(home.target()), secondRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QCOMPARE(versionOf(home.target()), QStringLiteral("2026.09.01"));
        QCOMPARE(leftovers(home), QStringList());
    }

    void linkIsReplacedNotWrittenThrough()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        Home home;
        QTemporaryDir elsewhere;
        const QString system = elsewhere.path() + "/yt-dlp";
        QVERIFY(writeFile(system, earlier));
        QVERIFY(QDir().mkpath(home.bin()));
        QVERIFY(QFile::link(system, home.target()));
        const int systemMode = modeOf(system);

        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!QFileInfo(home.target()).isSymLink());
        QCOMPARE(readAll(home.target()), secondRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QCOMPARE(readAll(system), earlier);
        QCOMPARE(modeOf(system), systemMode);
        QCOMPARE(leftovers(home), QStringList());
    }

    void wrongChecksumWritesNothing()
    {
        ReleaseServer server;
        server.setRelease(secondRelease, ReleaseServer::sha256Hex("something else"));
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, badSum);
        QCOMPARE(readAll(home.target()), earlier);
        QCOMPARE(modeOf(home.target()), 0700);
        QCOMPARE(leftovers(home), QStringList());
    }

    void checksumListWithoutTheFile()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        server.set("SHA2-256SUMS", {ReleaseServer::sha256Hex(secondRelease) + "  yt-dlp_linux\n"});
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("В списке контрольных сумм нет yt-dlp — файл не установлен"));
        QCOMPARE(readAll(home.target()), earlier);
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS"}));
    }

    void cutDownloadWritesNothing()
    {
        ReleaseServer server;
        const QByteArray whole = secondRelease + QByteArray(4000, '#');
        server.setRelease(whole);
        server.set("yt-dlp", {whole.left(100), 200, whole.size()});
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, cutShort);
        QCOMPARE(readAll(home.target()), earlier);
        QCOMPARE(leftovers(home), QStringList());
    }

    void serverErrorWritesNothing()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        server.set("yt-dlp", {"gone", 503});
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, server.base(), home.python());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, QStringLiteral("Сервер обновлений ответил ошибкой (HTTP 503) — yt-dlp не обновлён"));
        QCOMPARE(readAll(home.target()), earlier);
    }

    void silentServerTimesOut()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        ReleaseServer::Asset silent;
        silent.silent = true;
        server.set("yt-dlp", silent);
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, server.base(), home.python(), 1000);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, noAnswer);
        QCOMPARE(readAll(home.target()), earlier);
        QCOMPARE(leftovers(home), QStringList());
    }

    void refusedConnection()
    {
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(home, QStringLiteral("http://127.0.0.1:%1/release/").arg(port), home.python());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, noConnection);
        QCOMPARE(readAll(home.target()), earlier);
    }

    void pythonMissingOrOld_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("older than 3.10") << false;
    }

    void pythonMissingOrOld()
    {
        QFETCH(bool, missing);
        ReleaseServer server;
        server.setRelease(secondRelease);
        Home home;
        const QString python = missing ? home.dir.path() + "/no-python3" : home.python("False");
        const Outcome outcome = install(home, server.base(), python);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, noPython);
        QCOMPARE(server.requested(), QStringList());
        QVERIFY(!QFileInfo::exists(home.target()));
    }

    // A python that hangs must neither freeze the window nor outlive the
    // install: the check runs as the app's other children do.
    void hangingPythonCheckEndsWithTheInstaller()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        Home home;
        const QString pidFile = home.dir.path() + "/python.pid";
        const QString python = home.dir.path() + "/python3";
        QVERIFY(writeFile(python, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n"));
        YtDlpInstaller::Options options;
        options.home = home.dir.path();
        options.release = server.base();
        options.python = python;
        auto installer = std::make_unique<YtDlpInstaller>(options);
        QElapsedTimer clock;
        clock.start();
        installer->start();
        QVERIFY(clock.elapsed() < 5000); // the start did not wait for the child
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 15000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pid = file.readAll().trimmed();
        QVERIFY(QFileInfo::exists("/proc/" + pid));
        installer.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists("/proc/" + pid), 15000);
        QCOMPARE(server.requested(), QStringList());
    }
};

// The event loop serves the network, the processes and the timers, but no widget is made, so these
// tests run without a display.
QTEST_GUILESS_MAIN(TestYtDlpInstaller)
#include "tst_ytdlpinstaller.moc"
