#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/StateStore.h"
#include "Files.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace burb;
using namespace burbtest;

namespace {

VideoInfo info(const QString &id)
{
    // The empty optionals are the duration, thumbnail and size estimate, so the saved sample also
    // covers jobs whose optional values are absent.
    return VideoInfo{id, "Title " + id, "U", std::nullopt, std::nullopt, std::nullopt};
}

// The two jobs differ in state, progress, attempts and browser, so a round trip that drops or
// swaps one of these fields shows up in a comparison. The Cyrillic folder names exercise text
// outside ASCII. The state "finished" of the second job is also what unreadable_data searches for
// and replaces.
PersistedData makeSample()
{
    PersistedData data;
    data.jobs.append(DownloadJob::create("https://youtu.be/a", info("a"), "/tmp/one", "none", 10.25));
    DownloadJob second = DownloadJob::create("https://youtu.be/b", info("b"), "/tmp/два", "safari", 20.5);
    second.state = JobState::finished;
    second.progress = 1.0;
    second.attempts = 2;
    data.jobs.append(second);
    data.folder = QStringLiteral("/home/u/Загрузки");
    data.cookiesBrowser = QStringLiteral("firefox");
    return data;
}

// Job ids are random, so the sample is made once and shared.
const PersistedData &sample()
{
    static const PersistedData data = makeSample();
    return data;
}

// Something other than a readable state file at the state path.
enum class Entry { fifo, deviceLink, directory, oversizedFile, fileLink, danglingLink };

// Link targets live outside the state folder so that a rename of the target,
// rather than of the link, shows.
void makeEntry(Entry kind, const QString &path, const QString &elsewhere)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDir().mkpath(elsewhere);
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Entry::fifo:
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case Entry::deviceLink:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Entry::directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Entry::oversizedFile: {
        // Sparse: the size costs no disk.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const int truncated = ::ftruncate(fd, StateStore::maxFileBytes + 1);
        ::close(fd);
        QCOMPARE(truncated, 0);
        break;
    }
    case Entry::fileLink:
        QVERIFY(writeFile(elsewhere + QStringLiteral("/state.json"), "{damaged"));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/state.json"), path));
        break;
    case Entry::danglingLink:
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/missing.json"), path));
        break;
    }
}

// The entry itself, links not followed.
std::optional<struct stat> entryStatus(const QString &path)
{
    // lstat describes a link itself, so a dangling link still counts as present here, while
    // QFileInfo::exists would follow it and report nothing.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The second field of statm is the resident size in pages. With 4096-byte pages, 1000 pages give
// 1000 * (4096 / 1024) = 4000 KiB. A process that can't be read gives 0, which the caller takes as
// below its limit.
long residentKiB(pid_t pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long peakResidentKiB()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB. It is a high-water mark that doesn't fall when memory is freed,
    // so a buffer that was allocated, filled and released inside a call still shows in the
    // difference of two readings.
    return usage.ru_maxrss;
}

// Runs the call in a child process, so that a call that blocks or keeps
// allocating ends the child and fails the test instead of hanging the run or
// exhausting the machine.
struct ChildOutcome {
    // Stays -1 when the child gave no code; a real exit status lies between 0 and 255, so the two
    // can't be confused.
    int exitCode = -1;
    QString failure; // why there is no exit code
};

// The parent polls instead of waiting, since it has to check the clock and the child's memory
// while the call runs. Changes the call makes to variables stay in the child's copy of memory;
// only the exit code and changes on disk reach the parent.
ChildOutcome runInChild(const std::function<int()> &call)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return {-1, QStringLiteral("fork failed")};
    // _exit skips the exit handlers and stdio buffers inherited from the parent, so the child
    // neither prints the test output twice nor runs the test program's cleanup.
    if (pid == 0)
        ::_exit(call());
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, and the loop then goes on to the limits
        // below. A child that has ended is reaped here, so each way out of the loop leaves no
        // zombie behind.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status))
                return {WEXITSTATUS(status), {}};
            return {-1, QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status))};
        }
        QString reason;
        if (deadline.hasExpired())
            reason = QStringLiteral("no return within 10 s");
        else if (residentKiB(pid) > 1024 * 1024)
            reason = QStringLiteral("the child grew past 1 GiB");
        // SIGKILL can't be caught or ignored, so the blocking wait that follows ends soon and
        // collects the child.
        if (!reason.isEmpty()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {-1, reason};
        }
        QThread::msleep(5);
    }
}

// Values well away from 0 and 1, the usual exit codes, so that an ordinary exit isn't mistaken for
// an answer. They must stay below 256, because only the low eight bits of an exit code reach the
// parent.
enum ChildCode { noValue = 40, decoded = 41, pulledIntoMemory = 42, kept = 43, notKept = 44 };

} // namespace

class TestStateStore : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and each data row. emplace destroys the former
    // QTemporaryDir, which removes its folder, and then makes a new one.
    void init() { m_dir.emplace(); }
    void location();
    void missingFileThenFirstSave();
    void roundTripAndLayout();
    void unreadable_data();
    void unreadable();
    void optionalCookiesAndExtraKeys();
    void failedWriteKeepsOldFile();
    void folderCannotBeCreated();
    void damagedFileKept();
    void onlyRegularFilesRead_data();
    void onlyRegularFilesRead();
    void symlinkToFileLoads();
    void damagedEntryMovedAside_data();
    void damagedEntryMovedAside();

private:
    // Only builds the path. The folder doesn't exist until writeFile, makeEntry or save creates
    // it, and missingFileThenFirstSave depends on that.
    QString path() const { return m_dir->path() + QStringLiteral("/BurbletMaravel/state.json"); }
    QString elsewhere() const { return m_dir->path() + QStringLiteral("/elsewhere"); }
    std::optional<QTemporaryDir> m_dir;
};

void TestStateStore::location()
{
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    QCOMPARE(StateStore::storagePath(), m_dir->path() + QStringLiteral("/BurbletMaravel/state.json"));
    qunsetenv("XDG_DATA_HOME");
}

void TestStateStore::missingFileThenFirstSave()
{
    QVERIFY(!StateStore::load(path()));
    // Loading from a missing path must not create the folder as a side effect; the folder appears
    // with the first save.
    QVERIFY(!QFileInfo::exists(QFileInfo(path()).absolutePath()));
    QVERIFY(StateStore::save(sample(), path()).ok());
    QVERIFY(QFileInfo(path()).isFile());
    // QCOMPARE wants the same type on both sides, so the sample is wrapped in an optional. An
    // empty load then fails the comparison instead of being dereferenced.
    QCOMPARE(StateStore::load(path()), std::optional(sample()));
}

void TestStateStore::roundTripAndLayout()
{
    QVERIFY(StateStore::save(sample(), path()).ok());
    const QByteArray bytes = readFile(path());
    QVERIFY(!bytes.contains('\n'));
    QVERIFY(!bytes.contains(": "));
    QVERIFY(bytes.contains("Загрузки")); // UTF-8, not escaped
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(root.keys(), (QStringList{"cookiesBrowser", "folder", "jobs"}));
    // Every key an earlier version reads, and beside them only the optional
    // typed ones it passes over.
    const QStringList earlier{"attempts", "concurrentFragments", "cookiesBrowser", "createdAt", "folderPath", "id",
        "lastMessage", "outputBase", "progress", "state", "title", "url", "videoID"};
    for (const QJsonValue &job : root.value("jobs").toArray()) {
        QStringList keys = job.toObject().keys();
        keys.removeOne("status");
        keys.removeOne("reason");
        QCOMPARE(keys, earlier);
    }
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList{"state.json"});
}

void TestStateStore::unreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray job = sample().toJson();
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not json") << QByteArray("hello");
    QTest::newRow("array root") << QByteArray("[]");
    QTest::newRow("no folder") << QByteArray(R"({"jobs":[]})");
    QTest::newRow("folder not string") << QByteArray(R"({"jobs":[],"folder":3})");
    QTest::newRow("jobs not array") << QByteArray(R"({"jobs":{},"folder":"/x"})");
    QTest::newRow("no jobs") << QByteArray(R"({"folder":"/x"})");
    // Only the second job is in the finished state, so the replacement spoils that one and leaves
    // the first intact. Load must refuse the whole file instead of returning the jobs it could
    // read.
    QByteArray oneBad = job;
    oneBad.replace("\"finished\"", "\"stopped\"");
    QTest::newRow("one bad job among good ones") << oneBad;
    QTest::newRow("cookies not string") << QByteArray(R"({"jobs":[],"folder":"/x","cookiesBrowser":1})");
}

void TestStateStore::unreadable()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFile(path(), bytes));
    QVERIFY(!StateStore::load(path()));
    QCOMPARE(readFile(path()), bytes); // load never touches the file
}

void TestStateStore::optionalCookiesAndExtraKeys()
{
    QVERIFY(writeFile(path(), R"({"jobs":[],"folder":"/x","extra":true})"));
    const auto data = StateStore::load(path());
    QVERIFY(data);
    QCOMPARE(data->cookiesBrowser, QStringLiteral("none"));
    QCOMPARE(data->folder, QStringLiteral("/x"));
    QVERIFY(StateStore::save(*data, path()).ok());
    QVERIFY(!readFile(path()).contains("extra"));
    QVERIFY(writeFile(path(), R"({"cookiesBrowser":null,"folder":"/y","jobs":[]})"));
    QCOMPARE(StateStore::load(path())->cookiesBrowser, QStringLiteral("none"));
}

void TestStateStore::failedWriteKeepsOldFile()
{
    QVERIFY(StateStore::save(sample(), path()).ok());
    const QByteArray before = readFile(path());

    // A file-size limit makes the write fail even for root.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that save can report.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard limit
    // again. The saved state is far longer than 64 bytes, so the write can't complete.
    tight.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    PersistedData changed = sample();
    changed.folder = "/elsewhere";
    // The result is held and checked after the limit and handler are restored. A failing check
    // returns early and would otherwise leave the small limit in force for the tests that follow.
    const auto result = StateStore::save(changed, path());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    QVERIFY(!result.ok());
    QVERIFY(!result.error().description().isEmpty());
    QCOMPARE(readFile(path()), before);
    QCOMPARE(StateStore::load(path()), std::optional(sample()));
}

void TestStateStore::folderCannotBeCreated()
{
    QVERIFY(writeFile(m_dir->path() + "/blocker", "x"));
    const QString blocked = m_dir->path() + "/blocker/BurbletMaravel/state.json";
    const auto result = StateStore::save(sample(), blocked);
    QVERIFY(!result.ok());
    QVERIFY(result.error().description().contains("blocker"));
}

void TestStateStore::damagedFileKept()
{
    QVERIFY(writeFile(path(), "{damaged"));
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 8, 7), Qt::UTC);
    const auto kept = StateStore::keepDamaged(path(), when);
    QVERIFY(kept.ok());
    QCOMPARE(kept.value(), path() + QStringLiteral(".damaged-20261216T090807Z"));
    QCOMPARE(readFile(kept.value()), QByteArray("{damaged"));
    QVERIFY(!QFileInfo::exists(path()));

    // A second damaged file in the same second does not overwrite the first.
    QVERIFY(writeFile(path(), "{again"));
    const auto second = StateStore::keepDamaged(path(), when);
    QVERIFY(second.ok());
    QVERIFY(second.value() != kept.value());
    QCOMPARE(readFile(second.value()), QByteArray("{again"));
    QCOMPARE(readFile(kept.value()), QByteArray("{damaged"));
}

void TestStateStore::onlyRegularFilesRead_data()
{
    QTest::addColumn<Entry>("kind");
    QTest::newRow("fifo without a writer") << Entry::fifo;
    QTest::newRow("link to /dev/zero") << Entry::deviceLink;
    QTest::newRow("directory") << Entry::directory;
    QTest::newRow("sparse file over the cap") << Entry::oversizedFile;
}

void TestStateStore::onlyRegularFilesRead()
{
    QFETCH(Entry, kind);
    makeEntry(kind, path(), elsewhere());
    // A failed check inside makeEntry leaves only that helper, so the test has to stop here itself
    // and not go on without the entry.
    if (QTest::currentTestFailed())
        return;
    const auto before = entryStatus(path());
    QVERIFY(before);

    const QString statePath = path();
    const auto outcome = runInChild([&statePath] {
        // Only growth during the load counts, because the child begins with memory inherited from
        // the parent. More than 64 * 1024 KiB, that is 64 MiB, means the contents were read before
        // being refused.
        const long peak = peakResidentKiB();
        if (StateStore::load(statePath))
            return decoded;
        return peakResidentKiB() - peak > 64 * 1024 ? pulledIntoMemory : noValue;
    });
    // A blocked or killed child is reported first, with its reason, since its exit code is then -1
    // and would say nothing useful in the comparisons below.
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    QVERIFY2(outcome.exitCode != pulledIntoMemory, "load read the file into memory");
    QCOMPARE(outcome.exitCode, int(noValue));

    // load never touches what is at the path.
    const auto after = entryStatus(path());
    QVERIFY(after);
    QCOMPARE(after->st_mode, before->st_mode);
    QCOMPARE(after->st_ino, before->st_ino);
    QCOMPARE(after->st_size, before->st_size);
}

void TestStateStore::symlinkToFileLoads()
{
    const QString target = elsewhere() + QStringLiteral("/state.json");
    // The target is made by save itself, so a failure here points at following the link and not at
    // the contents.
    QVERIFY(StateStore::save(sample(), target).ok());
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QVERIFY(QFile::link(target, path()));
    QCOMPARE(StateStore::load(path()), std::optional(sample()));
}

void TestStateStore::damagedEntryMovedAside_data()
{
    QTest::addColumn<Entry>("kind");
    QTest::newRow("fifo") << Entry::fifo;
    QTest::newRow("link to /dev/zero") << Entry::deviceLink;
    QTest::newRow("directory") << Entry::directory;
    QTest::newRow("link to a damaged file") << Entry::fileLink;
    QTest::newRow("dangling link") << Entry::danglingLink;
}

// What the controller does when load gave nothing although something is at the
// path: the entry itself is renamed, a link and not its target, and nothing is
// opened or copied. Then the next save writes a fresh file.
void TestStateStore::damagedEntryMovedAside()
{
    QFETCH(Entry, kind);
    makeEntry(kind, path(), elsewhere());
    if (QTest::currentTestFailed())
        return;
    const auto before = entryStatus(path());
    QVERIFY(before);
    // Must be read before the move, as nothing is left at this path afterwards. It is empty for
    // entries that aren't links, and the later comparison then expects empty again.
    const QString linkTarget = QFileInfo(path()).symLinkTarget();

    const QDateTime when(QDate(2026, 12, 16), QTime(9, 8, 7), Qt::UTC);
    const QString statePath = path();
    // Run in a child because opening the fifo or copying /dev/zero would not return. Success also
    // needs the exact new name, which the parent relies on below.
    const auto outcome = runInChild([&statePath, &when] {
        const auto result = StateStore::keepDamaged(statePath, when);
        return result.ok() && result.value() == statePath + QStringLiteral(".damaged-20261216T090807Z") ? kept
                                                                                                        : notKept;
    });
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    QCOMPARE(outcome.exitCode, int(kept));

    QVERIFY(!entryStatus(path()));
    const auto moved = entryStatus(path() + QStringLiteral(".damaged-20261216T090807Z"));
    QVERIFY(moved);
    // The same inode means the entry was renamed; a copy would have received a new one.
    QCOMPARE(moved->st_mode, before->st_mode);
    QCOMPARE(moved->st_ino, before->st_ino);
    QCOMPARE(QFileInfo(path() + QStringLiteral(".damaged-20261216T090807Z")).symLinkTarget(), linkTarget);
    if (kind == Entry::fileLink)
        QCOMPARE(readFile(elsewhere() + QStringLiteral("/state.json")), QByteArray("{damaged"));

    QVERIFY(StateStore::save(sample(), path()).ok());
    // Uses the link's own status, so a save that wrote through a leftover link would not pass as a
    // regular file.
    QVERIFY(entryStatus(path()) && S_ISREG(entryStatus(path())->st_mode));
    QCOMPARE(StateStore::load(path()), std::optional(sample()));
}

// No GUI is needed, so the test runs without a display. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStateStore)
#include "tst_statestore.moc"
