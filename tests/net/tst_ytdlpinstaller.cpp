#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/stat.h>

#include "Files.h"
#include "ReleaseServer.h"
#include "SigningKey.h"
#include "net/YtDlpInstaller.h"
#include "tools/ReleaseProof.h"
#include "ui/NoticeText.h"

using namespace burb;
using burbtest::ReleaseServer;
using burbtest::readFile;

// The stand-ins written here are programs.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    return burbtest::writeFile(path, bytes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
using burbtest::SigningKey;

// AddressSanitizer keeps freed memory in a quarantine (256 MB by default),
// which would count in the resident size as if the installer held it; the
// memory checks here are about what the installer keeps.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace {
const QByteArray firstRelease = "#!/bin/sh\necho 2026.08.19\n";
const QByteArray secondRelease = "#!/bin/sh\n# the next one\necho 2026.09.01\n";
const QByteArray earlier = "#!/bin/sh\necho 2023.03.04\n";

using Kind = InstallOutcome::Kind;
constexpr Kind noConnection = Kind::noConnection;
constexpr Kind noAnswer = Kind::noAnswer;
constexpr Kind cutShort = Kind::cutShort;
constexpr Kind badSum = Kind::badSum;
constexpr Kind noPython = Kind::noPython;
constexpr Kind noSignature = Kind::noSignature;
constexpr Kind badSignature = Kind::badSignature;
constexpr Kind otherKey = Kind::otherKey;
constexpr Kind noGpgv = Kind::noGpgv;
constexpr Kind noKey = Kind::noKey;
constexpr Kind sumsTooBig = Kind::sumsTooBig;
constexpr Kind signatureTooBig = Kind::signatureTooBig;
constexpr Kind programTooBig = Kind::programTooBig;
constexpr Kind notWorking = Kind::notWorking;
constexpr Kind tooLong = Kind::tooLong;
constexpr Kind cancelled = Kind::cancelled;

constexpr qint64 twentyGigabytes = 20LL * 1024 * 1024 * 1024;

int modeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The resident memory of this process, from the kernel's own count.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// A temporary home and a python3 stand-in that answers the version check.
struct Home {
    QTemporaryDir dir;
    QString bin() const { return dir.path() + "/.local/bin"; }
    QString target() const { return bin() + "/yt-dlp"; }

    QString python(const QByteArray &answer = "True")
    {
        const QString path = dir.path() + "/python3";
        if (!writeFile(path, "#!/bin/sh\n[ \"$1\" = -c ] || exit 2\necho " + answer + "\n"))
            qFatal("cannot write the python stand-in");
        return path;
    }
    bool placeEarlier() { return QDir().mkpath(bin()) && writeFile(target(), earlier); }
};

struct Outcome {
    bool ok = false;
    std::optional<Kind> kind; // none: it never finished
    QString message;          // for a failing test's report
    QList<qint64> received;
};

// Runs one install to its end. `watch` is called every few milliseconds
// while it runs; once `until` holds, `then` is done to the installer.
Outcome install(const YtDlpInstaller::Options &options, const std::function<void()> &watch = {},
    const std::function<bool()> &until = {}, const std::function<void(YtDlpInstaller &)> &then = {},
    const std::optional<YtDlpVersion> &installed = std::nullopt)
{
    YtDlpInstaller installer(options);
    Outcome outcome;
    bool done = false;
    QObject::connect(
        &installer, &YtDlpInstaller::progress, [&outcome](qint64 received, qint64) { outcome.received << received; });
    QObject::connect(&installer, &YtDlpInstaller::finished, [&](const InstallOutcome &result) {
        outcome.ok = result.ok();
        outcome.kind = result.kind;
        outcome.message = NoticeText::of(result);
        done = true;
    });
    QTimer ticker;
    bool acted = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (watch)
            watch();
        if (until && !acted && !done && until()) {
            acted = true;
            then(installer);
        }
    });
    ticker.start(5);
    installer.start(installed);
    if (!QTest::qWaitFor([&done] { return done; }, 120000))
        outcome.message = QStringLiteral("<never finished>");
    if (until && !acted)
        outcome.message += QStringLiteral(" <ended before the moment to act>");
    if (watch)
        watch();
    return outcome;
}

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

// The installer's own temporary folders (TMPDIR is this test's own).
QStringList workFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("burblet-ytdlp-*")}, QDir::AllEntries | QDir::Hidden);
}

// The size of the largest download file under its temporary name right now.
qint64 stagedSize(const Home &home)
{
    qint64 largest = 0;
    for (const QFileInfo &file :
        QDir(home.bin()).entryInfoList({QStringLiteral(".yt-dlp.*")}, QDir::Files | QDir::Hidden))
        largest = std::max(largest, file.size());
    return largest;
}
} // namespace

class TestYtDlpInstaller : public QObject {
    Q_OBJECT

    std::unique_ptr<SigningKey> m_key;   // signs the test releases
    std::unique_ptr<SigningKey> m_other; // a key the installer must not trust
    QTemporaryDir m_scratch;

    YtDlpInstaller::Options options(Home &home, const ReleaseServer &server, const QString &python = {})
    {
        YtDlpInstaller::Options options;
        options.home = home.dir.path();
        options.release = server.base();
        options.python = python.isEmpty() ? home.python() : python;
        options.keyring = m_key->keyring();
        options.keyFingerprint = m_key->fingerprint();
        options.transferTimeoutMs = 5000;
        return options;
    }

    // Serves a release whose checksum list the test key signed.
    void publish(ReleaseServer &server, const QByteArray &program, const QByteArray &sum = {})
    {
        server.setRelease(program, sum);
        QVERIFY(m_key->signRelease(server));
    }

    // The earlier file is as it was, and nothing else is left behind.
    static void checkUntouched(const Home &home)
    {
        QCOMPARE(readFile(home.target()), earlier);
        QCOMPARE(modeOf(home.target()), 0700);
        QCOMPARE(leftovers(home), QStringList());
        QCOMPARE(workFolders(), QStringList());
    }

private slots:
    void initTestCase()
    {
        m_key = std::make_unique<SigningKey>(QStringLiteral("Release"));
        m_other = std::make_unique<SigningKey>(QStringLiteral("Stranger"));
        QVERIFY(m_key->valid());
        QVERIFY(m_other->valid());
        QVERIFY(m_key->fingerprint() != m_other->fingerprint());
        // The installer's temporary folders are looked for here.
        QVERIFY(m_scratch.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_scratch.path()));
        QCOMPARE(QDir::tempPath(), m_scratch.path());
    }

    void cleanupTestCase()
    {
        qunsetenv("TMPDIR");
        m_key.reset();
        m_other.reset();
    }

    void releaseAddressAndItsOverride()
    {
        qunsetenv("BURBLET_YTDLP_RELEASE");
        QCOMPARE(YtDlpInstaller().releaseBase(),
            QUrl(QStringLiteral("https://github.com/yt-dlp/yt-dlp/releases/latest/download/")));
        qputenv("BURBLET_YTDLP_RELEASE", "http://127.0.0.1:9/mirror");
        QCOMPARE(YtDlpInstaller().releaseBase(), QUrl(QStringLiteral("http://127.0.0.1:9/mirror/")));
        qunsetenv("BURBLET_YTDLP_RELEASE");
        QCOMPARE(YtDlpInstaller().targetPath(), QDir::homePath() + "/.local/bin/yt-dlp");
    }

    // The built-in key is yt-dlp's, read back by gpg itself from the keyring
    // the installer hands to gpgv; a damaged armor gives no keyring at all.
    void builtInKeyIsYtDlpsReleaseKey()
    {
        QCOMPARE(QString::fromLatin1(YtDlpInstaller::releaseKeyFingerprint),
            QStringLiteral("AC0CBBE6848D6A873464AF4E57CF65933B5A7581"));
        QCOMPARE(YtDlpInstaller::Options().keyFingerprint, QString::fromLatin1(YtDlpInstaller::releaseKeyFingerprint));
        const QByteArray keyring = YtDlpInstaller::releaseKeyring();
        QVERIFY(!keyring.isEmpty());
        QTemporaryDir gnupg;
        const QString file = gnupg.filePath("key.gpg");
        QVERIFY(writeFile(file, keyring));
        QProcess gpg;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GNUPGHOME", gnupg.path());
        gpg.setProcessEnvironment(environment);
        gpg.start("gpg", {"--batch", "--with-colons", "--show-keys", file});
        QVERIFY(gpg.waitForFinished(30000));
        QCOMPARE(gpg.exitCode(), 0);
        QStringList fingerprints;
        for (const QByteArray &line : gpg.readAllStandardOutput().split('\n'))
            if (line.startsWith("fpr:"))
                fingerprints << QString::fromLatin1(line.split(':').value(9));
        QVERIFY(!fingerprints.isEmpty());
        QCOMPARE(fingerprints.first(), QString::fromLatin1(YtDlpInstaller::releaseKeyFingerprint));
    }

    void damagedArmorGivesNothing_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("a letter changed") << 0;
        QTest::newRow("checksum changed") << 1;
        QTest::newRow("cut before its end") << 2;
        QTest::newRow("no armor line") << 3;
    }

    void damagedArmorGivesNothing()
    {
        QFETCH(int, damage);
        QFile resource(":/ytdlp-release-key.asc");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QByteArray armor = resource.readAll();
        QVERIFY(!ReleaseProof::dearmor(armor).isEmpty());
        const qsizetype body = armor.indexOf("\n\n") + 2;
        const qsizetype checksum = armor.indexOf("\n=") + 2;
        QVERIFY(body > 2 && checksum > body);
        switch (damage) {
        case 0:
            armor[body + 100] = armor[body + 100] == 'A' ? 'B' : 'A';
            break;
        case 1:
            armor[checksum] = armor[checksum] == 'A' ? 'B' : 'A';
            break;
        case 2:
            armor.truncate(armor.indexOf("-----END"));
            break;
        default:
            armor.remove(0, armor.indexOf('\n') + 1);
            break;
        }
        QCOMPARE(ReleaseProof::dearmor(armor), QByteArray());
    }

    void overrideFromTheEnvironment_data()
    {
        QTest::addColumn<bool>("withFingerprint");
        QTest::addColumn<std::optional<Kind>>("message");
        QTest::newRow("keyring and its fingerprint") << true << std::optional<Kind>();
        QTest::newRow("keyring alone keeps yt-dlp's pin") << false << std::optional(otherKey);
    }

    void overrideFromTheEnvironment()
    {
        QFETCH(bool, withFingerprint);
        QFETCH(std::optional<Kind>, message);
        ReleaseServer server;
        publish(server, firstRelease);
        Home home;
        YtDlpInstaller::Options plain = options(home, server);
        plain.release.clear();
        plain.keyring.clear();
        plain.keyFingerprint = YtDlpInstaller::Options().keyFingerprint;
        qputenv("BURBLET_YTDLP_RELEASE", server.base().toUtf8());
        qputenv("BURBLET_YTDLP_KEYRING", QFile::encodeName(m_key->keyring()));
        if (withFingerprint)
            qputenv("BURBLET_YTDLP_KEY_FINGERPRINT", m_key->fingerprint().toLatin1());
        const Outcome outcome = install(plain);
        qunsetenv("BURBLET_YTDLP_RELEASE");
        qunsetenv("BURBLET_YTDLP_KEYRING");
        qunsetenv("BURBLET_YTDLP_KEY_FINGERPRINT");
        if (!message) {
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            QCOMPARE(readFile(home.target()), firstRelease);
        } else {
            QVERIFY(!outcome.ok);
            QCOMPARE(outcome.kind, message);
            QVERIFY(!QFileInfo::exists(home.target()));
        }
    }

    void goodReleaseIsInstalled()
    {
        ReleaseServer server;
        publish(server, firstRelease);
        Home home; // no ~/.local/bin yet
        const Outcome outcome = install(options(home, server));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(outcome.kind, std::optional(Kind::installed));
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"}));
        QCOMPARE(readFile(home.target()), firstRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QVERIFY(!QFileInfo(home.target()).isSymLink());
        QCOMPARE(versionOf(home.target()), QStringLiteral("2026.08.19"));
        QVERIFY(!outcome.received.isEmpty());
        QCOMPARE(outcome.received.last(), qint64(firstRelease.size()));
        QCOMPARE(leftovers(home), QStringList());
        QCOMPARE(workFolders(), QStringList());
    }

    void secondInstallReplacesTheFirst()
    {
        ReleaseServer server;
        publish(server, firstRelease);
        Home home;
        QVERIFY(install(options(home, server)).ok);
        publish(server, secondRelease);
        const Outcome outcome = install(options(home, server));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(readFile(home.target()), secondRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QCOMPARE(versionOf(home.target()), QStringLiteral("2026.09.01"));
        QCOMPARE(leftovers(home), QStringList());
    }

    void linkIsReplacedNotWrittenThrough()
    {
        ReleaseServer server;
        publish(server, secondRelease);
        Home home;
        QTemporaryDir elsewhere;
        const QString system = elsewhere.path() + "/yt-dlp";
        QVERIFY(writeFile(system, earlier));
        QVERIFY(QDir().mkpath(home.bin()));
        QVERIFY(QFile::link(system, home.target()));
        const int systemMode = modeOf(system);

        const Outcome outcome = install(options(home, server));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!QFileInfo(home.target()).isSymLink());
        QCOMPARE(readFile(home.target()), secondRelease);
        QCOMPARE(modeOf(home.target()), 0755);
        QCOMPARE(readFile(system), earlier);
        QCOMPARE(modeOf(system), systemMode);
        QCOMPARE(leftovers(home), QStringList());
    }

    void wrongChecksumWritesNothing()
    {
        ReleaseServer server;
        publish(server, secondRelease, ReleaseServer::sha256Hex("something else"));
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(badSum));
        checkUntouched(home);
    }

    void checksumListWithoutTheFile()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        server.set("SHA2-256SUMS", {ReleaseServer::sha256Hex(secondRelease) + "  yt-dlp_linux\n"});
        QVERIFY(m_key->signRelease(server));
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(Kind::noSum));
        checkUntouched(home);
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS", "SHA2-256SUMS.sig"}));
    }

    // Two sums for one name: which one would be the release?
    void checksumListNamingTheFileTwice()
    {
        ReleaseServer server;
        server.setRelease(secondRelease);
        server.set("SHA2-256SUMS",
            {ReleaseServer::sha256Hex(secondRelease) + "  yt-dlp\n" + ReleaseServer::sha256Hex(firstRelease)
                + "  yt-dlp\n"});
        QVERIFY(m_key->signRelease(server));
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server));
        QCOMPARE(outcome.kind, std::optional(Kind::twoSums));
        checkUntouched(home);
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS", "SHA2-256SUMS.sig"}));
    }

    // A genuine, well signed but older release never replaces a newer yt-dlp.
    void noDowngrade_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::newRow("newer in use") << "2026.09.01" << std::optional(Kind::older);
        QTest::newRow("a patch of the same day") << "2026.08.19.1" << std::optional(Kind::older);
        QTest::newRow("the same") << "2026.08.19" << std::optional(Kind::installed);
        QTest::newRow("older in use") << "2025.12.08" << std::optional(Kind::installed);
    }

    void noDowngrade()
    {
        QFETCH(QString, installed);
        QFETCH(std::optional<Kind>, kind);
        ReleaseServer server;
        server.setRelease(firstRelease); // 2026.08.19
        QVERIFY(m_key->signRelease(server));
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server), {}, {}, {}, YtDlpVersion::parse(installed));
        QCOMPARE(outcome.kind, kind);
        if (kind == Kind::older) {
            checkUntouched(home);
            QCOMPARE(outcome.message,
                QStringLiteral("Загруженный yt-dlp 2026.08.19 старее установленного %1 — оставляю установленный")
                    .arg(installed));
        } else {
            QCOMPARE(readFile(home.target()), firstRelease);
        }
    }

    // Whatever is wrong with the signature, the program is not even fetched.
    void signatureNotProven_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<std::optional<Kind>>("message");
        QTest::newRow("no signature on the server") << "none"
                                                    << "ours" << std::optional(noSignature);
        QTest::newRow("an empty signature") << "empty"
                                            << "ours" << std::optional(noSignature);
        QTest::newRow("signature of another list") << "another list"
                                                   << "ours" << std::optional(badSignature);
        QTest::newRow("not a signature at all") << "junk"
                                                << "ours" << std::optional(badSignature);
        QTest::newRow("by a key not in the keyring") << "other key"
                                                     << "ours" << std::optional(otherKey);
        QTest::newRow("by another key in the keyring") << "other key"
                                                       << "both" << std::optional(otherKey);
        QTest::newRow("a test key against the built-in one") << "ours"
                                                             << "built-in" << std::optional(otherKey);
        QTest::newRow("no keyring file") << "ours"
                                         << "missing" << std::optional(noKey);
    }

    void signatureNotProven()
    {
        QFETCH(QString, signature);
        QFETCH(QString, keyring);
        QFETCH(std::optional<Kind>, message);
        ReleaseServer server;
        server.setRelease(secondRelease);
        const QByteArray sums = server.body("SHA2-256SUMS");
        if (signature == "ours")
            server.set("SHA2-256SUMS.sig", {m_key->sign(sums)});
        else if (signature == "empty")
            server.set("SHA2-256SUMS.sig", {QByteArray()});
        else if (signature == "another list")
            server.set("SHA2-256SUMS.sig", {m_key->sign(sums + "\n")});
        else if (signature == "junk")
            server.set("SHA2-256SUMS.sig", {"<html>Not a signature</html>\n"});
        else if (signature == "other key")
            server.set("SHA2-256SUMS.sig", {m_other->sign(sums)});
        QVERIFY(signature == "none" || signature == "empty" || !server.body("SHA2-256SUMS.sig").isEmpty());

        Home home;
        QVERIFY(home.placeEarlier());
        YtDlpInstaller::Options settings = options(home, server);
        if (keyring == "both") {
            settings.keyring = home.dir.filePath("both.gpg");
            QVERIFY(SigningKey::joinKeyrings(settings.keyring, {m_key.get(), m_other.get()}));
        } else if (keyring == "built-in") {
            settings.keyring.clear();
            settings.keyFingerprint = YtDlpInstaller::Options().keyFingerprint;
        } else if (keyring == "missing") {
            settings.keyring = home.dir.filePath("no-keyring.gpg");
        }
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, message);
        QVERIFY(!server.requested().contains("yt-dlp"));
        checkUntouched(home);
    }

    void missingGpgv_data()
    {
        QTest::addColumn<bool>("absolute");
        QTest::newRow("a path that does not exist") << true;
        QTest::newRow("a name not on PATH") << false;
    }

    void missingGpgv()
    {
        QFETCH(bool, absolute);
        ReleaseServer server;
        publish(server, secondRelease);
        Home home;
        QVERIFY(home.placeEarlier());
        YtDlpInstaller::Options settings = options(home, server);
        settings.gpgv = absolute ? home.dir.filePath("bin/gpgv") : QStringLiteral("burblet-no-such-gpgv");
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(noGpgv));
        QVERIFY(!server.requested().contains("yt-dlp"));
        checkUntouched(home);
    }

    void cutDownloadWritesNothing()
    {
        ReleaseServer server;
        const QByteArray whole = secondRelease + QByteArray(4000, '#');
        publish(server, whole);
        server.set("yt-dlp", {whole.left(100), 200, whole.size()});
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(cutShort));
        checkUntouched(home);
    }

    void serverErrorWritesNothing()
    {
        ReleaseServer server;
        publish(server, secondRelease);
        server.set("yt-dlp", {"gone", 503});
        Home home;
        QVERIFY(home.placeEarlier());
        const Outcome outcome = install(options(home, server));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(Kind::serverError));
        QCOMPARE(outcome.message, NoticeText::of(InstallOutcome::of(Kind::serverError, {}, 503)));
        checkUntouched(home);
    }

    void silentServerTimesOut()
    {
        ReleaseServer server;
        publish(server, secondRelease);
        ReleaseServer::Asset silent;
        silent.silent = true;
        server.set("yt-dlp", silent);
        Home home;
        QVERIFY(home.placeEarlier());
        YtDlpInstaller::Options settings = options(home, server);
        settings.transferTimeoutMs = 1000;
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(noAnswer));
        checkUntouched(home);
    }

    // A body without end is cut at its cap: the file under its temporary name
    // never grows past it, the process's memory stays small, and the earlier
    // yt-dlp stays.
    void endlessBodyIsCut_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<std::optional<Kind>>("message");
        const qint64 programCap = YtDlpInstaller::Options().programLimit;
        const qint64 sumsCap = YtDlpInstaller::Options().sumsLimit;
        const qint64 signatureCap = YtDlpInstaller::Options().signatureLimit;
        QTest::newRow("program declared as 20 GB") << "yt-dlp" << twentyGigabytes << programCap << std::optional(programTooBig);
        QTest::newRow("program of no declared size") << "yt-dlp" << qint64(-1) << programCap << std::optional(programTooBig);
        QTest::newRow("checksum list declared as 20 GB") << "SHA2-256SUMS" << twentyGigabytes << sumsCap << std::optional(sumsTooBig);
        QTest::newRow("checksum list of no declared size") << "SHA2-256SUMS" << qint64(-1) << sumsCap << std::optional(sumsTooBig);
        QTest::newRow("signature of no declared size")
            << "SHA2-256SUMS.sig" << qint64(-1) << signatureCap << std::optional(signatureTooBig);
    }

    void endlessBodyIsCut()
    {
        QFETCH(QString, asset);
        QFETCH(qint64, declared);
        QFETCH(qint64, cap);
        QFETCH(std::optional<Kind>, message);
        QCOMPARE(YtDlpInstaller::Options().programLimit, qint64(64) << 20);
        ReleaseServer server;
        publish(server, secondRelease);
        ReleaseServer::Asset endless;
        endless.body = asset == "yt-dlp" ? secondRelease : server.body(asset);
        endless.declaredLength = declared;
        endless.endless = true;
        server.set(asset, endless);
        Home home;
        QVERIFY(home.placeEarlier());
        qint64 largestStaged = 0;
        qint64 largestResident = 0;
        const qint64 residentBefore = residentBytes();
        const Outcome outcome = install(options(home, server), [&] {
            largestStaged = std::max(largestStaged, stagedSize(home));
            largestResident = std::max(largestResident, residentBytes());
        });
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, message);
        QVERIFY2(largestStaged <= cap, qPrintable(QString::number(largestStaged)));
        QVERIFY(largestResident > 0);
        QVERIFY2(largestResident < 300LL * 1024 * 1024, qPrintable(QString::number(largestResident)));
        // Holding the program in memory would have grown it by the cap at least.
        if (asset == "yt-dlp")
            QVERIFY2(
                largestResident - residentBefore < cap, qPrintable(QString::number(largestResident - residentBefore)));
        // Without a declared size only the count of bytes can end it: more
        // than the cap was on offer.
        if (declared < 0)
            QVERIFY2(server.sent(asset) > cap, qPrintable(QString::number(server.sent(asset))));
        // The program's file was seen growing toward the cap, not only at its end.
        if (declared < 0 && asset == "yt-dlp")
            QVERIFY2(largestStaged > cap / 4, qPrintable(QString::number(largestStaged)));
        checkUntouched(home);
    }

    // A server that keeps the transfer alive a byte at a time is ended by the
    // deadline of the whole update, not by the silence time-out.
    void deadlineEndsATricklingServer_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::newRow("program") << "yt-dlp";
        QTest::newRow("checksum list") << "SHA2-256SUMS";
    }

    void deadlineEndsATricklingServer()
    {
        QFETCH(QString, asset);
        ReleaseServer server;
        publish(server, secondRelease + QByteArray(1000, '#'));
        ReleaseServer::Asset trickle;
        trickle.body = server.body(asset);
        trickle.trickleMs = 150;
        server.set(asset, trickle);
        Home home;
        QVERIFY(home.placeEarlier());
        YtDlpInstaller::Options settings = options(home, server);
        settings.transferTimeoutMs = 1000;
        settings.deadlineMs = 3000;
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(tooLong));
        // It went on well past the silence time-out, bytes coming all along.
        QVERIFY(clock.elapsed() > 2 * settings.transferTimeoutMs);
        QVERIFY(server.sent(asset) > 10);
        if (asset == "yt-dlp")
            QVERIFY(!outcome.received.isEmpty() && outcome.received.last() > 10);
        checkUntouched(home);
    }

    // A signed and summed file that is no working yt-dlp, such as a web page
    // served in the program's place, does not replace the one that works.
    void notAWorkingYtDlp_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<std::optional<Kind>>("message");
        QTest::newRow("a web page") << QByteArray("<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
                                                  "<body>Moved</body></html>\n")
                                    << std::optional(notWorking);
        QTest::newRow("a program that fails") << QByteArray("#!/bin/sh\necho Traceback >&2\nexit 1\n") << std::optional(notWorking);
        QTest::newRow("a program that says no version") << QByteArray("#!/bin/sh\necho hello\n") << std::optional(notWorking);
        QTest::newRow("a version with a failure") << QByteArray("#!/bin/sh\necho 2026.09.01\nexit 3\n") << std::optional(notWorking);
        QTest::newRow("older than the app needs")
            << QByteArray("#!/bin/sh\necho 2024.01.01\n")
            << std::optional(Kind::tooOld);
        QTest::newRow("a program that never answers") << QByteArray("#!/bin/sh\nexec sleep 60\n") << std::optional(notWorking);
    }

    void notAWorkingYtDlp()
    {
        QFETCH(QByteArray, program);
        QFETCH(std::optional<Kind>, message);
        ReleaseServer server;
        publish(server, program);
        Home home;
        QVERIFY(home.placeEarlier());
        YtDlpInstaller::Options settings = options(home, server);
        settings.versionTimeoutMs = 1500;
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, message);
        QCOMPARE(server.requested(), QStringList({"SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"}));
        QCOMPARE(outcome.received.last(), qint64(program.size()));
        checkUntouched(home);
    }

    // A cancel ends the install wherever it is: the transfer or the child is
    // gone, and so is every temporary file.
    void cancelLeavesTheEarlierFile_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("while downloading") << "download";
        QTest::newRow("while the new file is tried") << "version";
        QTest::newRow("while python is checked") << "python";
    }

    void cancelLeavesTheEarlierFile()
    {
        QFETCH(QString, stage);
        ReleaseServer server;
        Home home;
        QVERIFY(home.placeEarlier());
        const QString pidFile = home.dir.filePath("child.pid");
        const QByteArray hanging = "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n";
        publish(server, stage == "version" ? hanging : secondRelease);
        if (stage == "download") {
            ReleaseServer::Asset endless;
            endless.body = secondRelease;
            endless.trickleMs = 20;
            endless.endless = true;
            server.set("yt-dlp", endless);
        }
        const QString python = stage == "python" ? home.dir.filePath("python3") : QString();
        if (!python.isEmpty())
            QVERIFY(writeFile(python, hanging));
        YtDlpInstaller::Options settings = options(home, server, python);
        const auto started = [&] {
            if (stage == "download")
                return stagedSize(home) > secondRelease.size();
            return QFileInfo(pidFile).size() > 0;
        };
        const Outcome outcome = install(settings, {}, started, [](YtDlpInstaller &installer) {
            QVERIFY(installer.running());
            installer.cancel();
            QVERIFY(!installer.running());
        });
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(cancelled));
        checkUntouched(home);
        if (stage != "download") {
            const QByteArray pid = readFile(pidFile).trimmed();
            QVERIFY(!pid.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists("/proc/" + pid), 15000);
        }
        const QStringList asked = server.requested();
        QTest::qWait(200);
        QCOMPARE(server.requested(), asked); // nothing goes on after the cancel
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
        ReleaseServer unused;
        YtDlpInstaller::Options settings = options(home, unused);
        settings.release = QStringLiteral("http://127.0.0.1:%1/release/").arg(port);
        const Outcome outcome = install(settings);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(noConnection));
        checkUntouched(home);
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
        publish(server, secondRelease);
        Home home;
        const QString python = missing ? home.dir.path() + "/no-python3" : home.python("False");
        const Outcome outcome = install(options(home, server, python));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, std::optional(noPython));
        QCOMPARE(server.requested(), QStringList());
        QVERIFY(!QFileInfo::exists(home.target()));
    }

    // A python that hangs must neither freeze the window nor outlive the
    // install: the check runs as the app's other children do.
    void hangingPythonCheckEndsWithTheInstaller()
    {
        ReleaseServer server;
        publish(server, secondRelease);
        Home home;
        const QString pidFile = home.dir.path() + "/python.pid";
        const QString python = home.dir.path() + "/python3";
        QVERIFY(writeFile(python, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n"));
        auto installer = std::make_unique<YtDlpInstaller>(options(home, server, python));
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

QTEST_GUILESS_MAIN(TestYtDlpInstaller)
#include "tst_ytdlpinstaller.moc"
