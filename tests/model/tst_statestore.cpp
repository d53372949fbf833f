#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "StateStore.h"

#include <csignal>
#include <sys/resource.h>

using namespace burb;

namespace {

VideoInfo info(const QString &id) { return VideoInfo{id, "Title " + id, "U", std::nullopt, std::nullopt, std::nullopt}; }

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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestStateStore : public QObject {
    Q_OBJECT
private slots:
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

private:
    QString path() const { return m_dir->path() + QStringLiteral("/BurbletMaravel/state.json"); }
    std::optional<QTemporaryDir> m_dir;
};

void TestStateStore::location()
{
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
    QCOMPARE(StateStore::storagePath(), m_dir->path() + QStringLiteral("/BurbletMaravel/state.json"));
    QCOMPARE(StateStore::storageURL(), QUrl::fromLocalFile(StateStore::storagePath()));
    qunsetenv("XDG_DATA_HOME");
}

void TestStateStore::missingFileThenFirstSave()
{
    QVERIFY(!StateStore::load(path()));
    QVERIFY(!QFileInfo::exists(QFileInfo(path()).absolutePath()));
    QVERIFY(StateStore::save(sample(), path()).ok());
    QVERIFY(QFileInfo(path()).isFile());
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
    for (const QJsonValue &job : root.value("jobs").toArray())
        QCOMPARE(job.toObject().size(), 13);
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
    QByteArray oneBad = job;
    oneBad.replace("\"finished\"", "\"stopped\"");
    QTest::newRow("one bad job among good ones") << oneBad;
    QTest::newRow("cookies not string") << QByteArray(R"({"jobs":[],"folder":"/x","cookiesBrowser":1})");
}

void TestStateStore::unreadable()
{
    QFETCH(QByteArray, bytes);
    writeFile(path(), bytes);
    QVERIFY(!StateStore::load(path()));
    QCOMPARE(readFile(path()), bytes); // load never touches the file
}

void TestStateStore::optionalCookiesAndExtraKeys()
{
    writeFile(path(), R"({"jobs":[],"folder":"/x","extra":true})");
    const auto data = StateStore::load(path());
    QVERIFY(data);
    QCOMPARE(data->cookiesBrowser, QStringLiteral("none"));
    QCOMPARE(data->folder, QStringLiteral("/x"));
    QVERIFY(StateStore::save(*data, path()).ok());
    QVERIFY(!readFile(path()).contains("extra"));
    writeFile(path(), R"({"cookiesBrowser":null,"folder":"/y","jobs":[]})");
    QCOMPARE(StateStore::load(path())->cookiesBrowser, QStringLiteral("none"));
}

void TestStateStore::failedWriteKeepsOldFile()
{
    QVERIFY(StateStore::save(sample(), path()).ok());
    const QByteArray before = readFile(path());

    // A file-size limit makes the write fail even for root.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    tight.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    PersistedData changed = sample();
    changed.folder = "/elsewhere";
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
    writeFile(m_dir->path() + "/blocker", "x");
    const QString blocked = m_dir->path() + "/blocker/BurbletMaravel/state.json";
    const auto result = StateStore::save(sample(), blocked);
    QVERIFY(!result.ok());
    QVERIFY(result.error().description().contains("blocker"));
}

void TestStateStore::damagedFileKept()
{
    writeFile(path(), "{damaged");
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 8, 7), Qt::UTC);
    const auto kept = StateStore::keepDamaged(path(), when);
    QVERIFY(kept.ok());
    QCOMPARE(kept.value(), path() + QStringLiteral(".damaged-20261216T090807Z"));
    QCOMPARE(readFile(kept.value()), QByteArray("{damaged"));
    QVERIFY(!QFileInfo::exists(path()));

    // A second damaged file in the same second does not overwrite the first.
    writeFile(path(), "{again");
    const auto second = StateStore::keepDamaged(path(), when);
    QVERIFY(second.ok());
    QVERIFY(second.value() != kept.value());
    QCOMPARE(readFile(second.value()), QByteArray("{again"));
    QCOMPARE(readFile(kept.value()), QByteArray("{damaged"));
}

QTEST_GUILESS_MAIN(TestStateStore)
#include "tst_statestore.moc"
