#include <QtTest>

#include "controller/JobStore.h"
#include "Files.h"
#include "ManualScheduler.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

namespace {

// A temporary folder and a hand-driven clock for one test. Nothing creates the state folder in
// advance: a save has to make it, and a test that writes the file itself must make it first.
struct World {
    QTemporaryDir dir;
    ManualScheduler clock;
    QString statePath() const { return dir.path() + "/BurbletMaravel/state.json"; }
    QString stateFolder() const { return dir.path() + "/BurbletMaravel"; }
};

} // namespace

class TestJobStore : public QObject {
    Q_OBJECT
private slots:
    void pauseSavesOnlyAnExistingJob();
    void updateAnnouncesRealChanges();
    void recoverPausesEveryActiveJob();
    void saveErrorLastsUntilASaveSucceeds();
    void damagedFileKeptAtFirstSave();
    void quitSavesOnlyWhatChanged();
};

void TestJobStore::pauseSavesOnlyAnExistingJob()
{
    World w;
    const DownloadJob a = makeJob("a", JobState::retrying);
    QVERIFY(StateStore::save({{a}, "/f", "none"}, w.statePath()).ok());
    JobStore store(w.statePath(), "/default", &w.clock);
    QSignalSpy changed(&store, &JobStore::jobChanged);

    store.pause(QUuid::createUuid(), JobStatus(JobStatus::Kind::stopped));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(StateStore::load(w.statePath())->jobs.first().state, JobState::retrying);

    store.pause(a.id, JobStatus(JobStatus::Kind::stoppedWhileWaiting));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toUuid(), a.id);
    const DownloadJob saved = StateStore::load(w.statePath())->jobs.first();
    QCOMPARE(saved.state, JobState::paused);
    QCOMPARE(saved.status.kind(), JobStatus::Kind::stoppedWhileWaiting);
    QCOMPARE(*store.find(a.id), saved);
}

void TestJobStore::updateAnnouncesRealChanges()
{
    World w;
    JobStore store(w.statePath(), "/default", &w.clock);
    QSignalSpy list(&store, &JobStore::jobsChanged);
    QSignalSpy one(&store, &JobStore::jobChanged);
    const DownloadJob a = makeJob("a", JobState::paused);
    store.append(a);
    QCOMPARE(list.size(), 1);
    // The result tells whether the job was found, not whether it changed. Both calls with 0.5
    // return true but only the first sends jobChanged, while an unknown ID returns false.
    QVERIFY(store.update(a.id, [](DownloadJob &j) { j.progress = 0.5; }));
    QVERIFY(store.update(a.id, [](DownloadJob &j) { j.progress = 0.5; })); // no change: no signal
    QCOMPARE(one.size(), 1);
    QVERIFY(!store.update(QUuid::createUuid(), [](DownloadJob &j) { j.progress = 1; }));
    // Removing an unknown job leaves the list signal at 1, the one from append; removing the real
    // job brings it to 2.
    store.remove(QUuid::createUuid());
    QCOMPARE(list.size(), 1);
    store.remove(a.id);
    QCOMPARE(list.size(), 2);
    QVERIFY(store.jobs().isEmpty());
    QVERIFY(!QFileInfo::exists(w.statePath())); // none of these saves
}

void TestJobStore::recoverPausesEveryActiveJob()
{
    World w;
    const DownloadJob a = makeJob("a", JobState::downloading);
    const DownloadJob b = makeJob("b", JobState::finished);
    const DownloadJob c = makeJob("c", JobState::retrying);
    const DownloadJob d = makeJob("d", JobState::paused);
    QVERIFY(StateStore::save({{a, b, c, d}, "/f", "chrome"}, w.statePath()).ok());
    JobStore store(w.statePath(), "/default", &w.clock);
    QCOMPARE(store.selectedJobID(), d.id); // the last job before recovery
    QCOMPARE(store.recoverInterrupted(), c.id);
    QCOMPARE(store.selectedJobID(), c.id);
    QCOMPARE(store.find(a.id)->state, JobState::paused);
    QCOMPARE(store.find(a.id)->status.kind(), JobStatus::Kind::interrupted);
    QCOMPARE(store.find(c.id)->status.kind(), JobStatus::Kind::interrupted);
    QCOMPARE(store.find(b.id)->state, JobState::finished);
    QCOMPARE(*store.find(d.id), d);
    QCOMPARE(store.cookiesBrowser(), QStringLiteral("chrome"));
    // Not saved until the next change.
    QCOMPARE(StateStore::load(w.statePath())->jobs.first().state, JobState::downloading);
}

void TestJobStore::saveErrorLastsUntilASaveSucceeds()
{
    World w;
    JobStore store(w.statePath(), "/default", &w.clock);
    QSignalSpy errors(&store, &JobStore::saveErrorChanged);
    QFile blocker(w.stateFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!store.persist());
    QVERIFY(store.saveError().has_value());
    QVERIFY(!store.saveError()->isEmpty());
    QVERIFY(!store.persist());
    QCOMPARE(errors.size(), 1); // the same failure again is no news

    QVERIFY(QFile::remove(w.stateFolder()));
    QVERIFY(store.persist());
    QVERIFY(!store.saveError().has_value());
    QCOMPARE(errors.size(), 2);
    QVERIFY(StateStore::load(w.statePath()).has_value());
}

void TestJobStore::damagedFileKeptAtFirstSave()
{
    World w;
    QDir().mkpath(w.stateFolder());
    QFile file(w.statePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is valid JSON with an unusable job. The store then takes nothing from the file, not
    // even the folder "/kept", and starts from its defaults.
    const QByteArray damaged = R"({"jobs":[{"id":"broken"}],"folder":"/kept"})";
    file.write(damaged);
    file.close();

    JobStore store(w.statePath(), "/default", &w.clock);
    QVERIFY(store.jobs().isEmpty());
    QCOMPARE(store.folderPath(), QStringLiteral("/default"));
    QCOMPARE(store.cookiesBrowser(), QStringLiteral("none"));
    QCOMPARE(store.recoverInterrupted(), std::nullopt);
    // Loading alone touches nothing.
    QCOMPARE(QDir(w.stateFolder()).entryList(QDir::Files), QStringList{"state.json"});

    store.setCookiesBrowser("firefox");
    QVERIFY(store.persist());
    const QDir folder(w.stateFolder());
    // The old bytes are set aside under a new name before the fresh state takes the original one,
    // so the user's data can still be recovered.
    const QStringList kept = folder.entryList({"state.json.damaged-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile keptFile(folder.filePath(kept.first()));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), damaged);
    QCOMPARE(StateStore::load(w.statePath())->cookiesBrowser, QStringLiteral("firefox"));

    store.setCookiesBrowser("chrome"); // later saves keep nothing more
    QVERIFY(store.persist());
    QCOMPARE(folder.entryList({"state.json.damaged-*"}, QDir::Files).size(), 1);
}

// A quit with nothing new must not rewrite a long list; any change, or one
// made at load, must still reach the disk.
void TestJobStore::quitSavesOnlyWhatChanged()
{
    World w;
    const DownloadJob a = makeJob("a", JobState::paused);
    const DownloadJob b = makeJob("b", JobState::downloading);
    QVERIFY(StateStore::save({{a, b}, "/f", "none"}, w.statePath()).ok());
    {
        JobStore store(w.statePath(), "/default", &w.clock);
        QVERIFY(QFile::remove(w.statePath()));
        QVERIFY(store.persistChanges()); // nothing changed yet
        QVERIFY(!QFileInfo::exists(w.statePath()));
        store.recoverInterrupted();
        QVERIFY(store.persistChanges());
        QCOMPARE(StateStore::load(w.statePath())->jobs.at(1).state, JobState::paused);
    }
    JobStore store(w.statePath(), "/default", &w.clock);
    QVERIFY(QFile::remove(w.statePath()));
    QVERIFY(store.persistChanges());
    QVERIFY(!QFileInfo::exists(w.statePath()));
    store.setProgress(a.id, 0.5, JobStatus(JobStatus::Kind::merging));
    QVERIFY(store.persistChanges());
    QCOMPARE(StateStore::load(w.statePath())->jobs.first().progress, 0.5);
    QVERIFY(QFile::remove(w.statePath()));
    QVERIFY(store.persistChanges());
    QVERIFY(!QFileInfo::exists(w.statePath())); // saved already
}

QTEST_GUILESS_MAIN(TestJobStore)
#include "tst_jobstore.moc"
