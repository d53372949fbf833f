#include <QtTest>

#include <condition_variable>
#include <mutex>

#include "controller/JobStore.h"
#include "controller/StateWriter.h"
#include "Files.h"
#include "ManualScheduler.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

namespace {

// A disk that takes as long as the test says: each write waits for the gate.
struct SlowDisk {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int writing = 0;            // writes that have begun
    QList<QStringList> written; // the folder of each write's state, in order

    StateWriter::SaveFunction save()
    {
        return [this](const PersistedData &data, const QString &) -> Result<void> {
            std::unique_lock lock(mutex);
            ++writing;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            written.append({data.folder});
            if (data.folder == QLatin1String("/full"))
                return Error::platform(QStringLiteral("нет места"));
            return {};
        };
    }
    bool waitForWrites(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return writing >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

PersistedData state(const QString &folder)
{
    return PersistedData{{}, folder, QStringLiteral("none")};
}

} // namespace

class TestStateWriter : public QObject {
    Q_OBJECT
private slots:
    void slowDiskHoldsNothingAndNewestWins();
    void failureReportedInOrder();
    void storeCountsOnlyWhatIsOnDisk();
    void storeReadsInTheBackground();
};

void TestStateWriter::slowDiskHoldsNothingAndNewestWins()
{
    SlowDisk disk;
    QList<quint64> numbers;
    {
        StateWriter writer(StateWriter::Mode::background, disk.save());
        connect(&writer, &StateWriter::written, this, [&](quint64 number, const QString &error) {
            QVERIFY(error.isEmpty());
            numbers << number;
        });
        // Each submit returns while the disk still holds the first write.
        QCOMPARE(writer.submit(state("/1"), "p"), quint64(1));
        QVERIFY(disk.waitForWrites(1));
        QCOMPARE(writer.submit(state("/2"), "p"), quint64(2));
        QCOMPARE(writer.submit(state("/3"), "p"), quint64(3));
        QCOMPARE(writer.submit(state("/4"), "p"), quint64(4));
        disk.release();
        writer.flush();
        // Delivered by the flush itself, with no event loop in between.
        QCOMPARE(numbers, (QList<quint64>{1, 4}));
        QCOMPARE(disk.written, (QList<QStringList>{{"/1"}, {"/4"}}));

        // A state handed over just before the end is still written.
        writer.submit(state("/5"), "p");
    }
    QCOMPARE(disk.written.last(), QStringList{"/5"});
}

void TestStateWriter::failureReportedInOrder()
{
    SlowDisk disk;
    disk.release();
    StateWriter writer(StateWriter::Mode::background, disk.save());
    QSignalSpy written(&writer, &StateWriter::written);
    writer.submit(state("/full"), "p");
    writer.flush();
    writer.submit(state("/ok"), "p");
    writer.flush();
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0).at(1).toString(), QStringLiteral("нет места"));
    QCOMPARE(written.at(1).at(1).toString(), QString());
}

// In the background, "saved" means on disk: a change is unsaved until the
// state that holds it was written, and a failure shows once it is known.
void TestStateWriter::storeCountsOnlyWhatIsOnDisk()
{
    QTemporaryDir dir;
    ManualScheduler clock;
    const QString folder = dir.path() + "/BurbletMaravel";
    const QString path = folder + "/state.json";
    JobStore store(path, "/default", &clock, StateWriter::Mode::background);
    QTRY_VERIFY(store.isLoaded());
    const DownloadJob a = makeJob("a");
    store.append(a);
    QVERIFY(!store.allSaved());
    QVERIFY(store.persist());
    store.flush();
    QVERIFY(store.allSaved());
    QCOMPARE(StateStore::load(path)->jobs, QList<DownloadJob>{a});

    // The folder becomes a file: the next write fails, and says so.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store.setFolderPath("/elsewhere");
    store.persist();
    store.flush();
    QVERIFY(store.saveError().has_value());
    QVERIFY(!store.saveError()->isEmpty());
    QVERIFY(!store.allSaved());

    // At quit it is tried again, and a success clears the error.
    QVERIFY(QFile::remove(folder));
    QVERIFY(store.persistChanges());
    store.flush();
    QVERIFY(!store.saveError().has_value());
    QVERIFY(store.allSaved());
    QCOMPARE(StateStore::load(path)->folder, QStringLiteral("/elsewhere"));
}

// The list arrives after the store is made; what the user does meanwhile is
// kept beside it, and no save writes the file before the list is in.
void TestStateWriter::storeReadsInTheBackground()
{
    QTemporaryDir dir;
    ManualScheduler clock;
    const QString path = dir.path() + "/BurbletMaravel/state.json";
    const QList<DownloadJob> saved{makeJob("a"), makeJob("b"), makeJob("c")};
    QVERIFY(StateStore::save({saved, "/saved", "none"}, path).ok());

    JobStore store(path, "/default", &clock, StateWriter::Mode::background);
    QSignalSpy loaded(&store, &JobStore::loaded);
    QVERIFY(!store.isLoaded());
    QVERIFY(store.jobs().isEmpty());
    const DownloadJob added = makeJob("new");
    store.append(added);
    store.setCookiesBrowser("firefox");
    QVERIFY(store.persist()); // held back: it would write a list without a, b and c
    store.flush();
    QCOMPARE(StateStore::load(path)->jobs, saved);

    QVERIFY(loaded.wait(10000));
    QVERIFY(store.isLoaded());
    QCOMPARE(store.jobs(), saved + QList<DownloadJob>{added});
    QCOMPARE(store.folderPath(), QStringLiteral("/saved"));
    QCOMPARE(store.cookiesBrowser(), QStringLiteral("firefox"));
    store.flush();
    const auto onDisk = StateStore::load(path);
    QCOMPARE(onDisk->jobs, saved + QList<DownloadJob>{added});
    QCOMPARE(onDisk->cookiesBrowser, QStringLiteral("firefox"));
    QVERIFY(store.allSaved());
}

QTEST_GUILESS_MAIN(TestStateWriter)
#include "tst_statewriter.moc"
