#include <QElapsedTimer>
#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "FakeNetworkWatch.h"

using namespace burb;
using namespace burbtest;

using Phase = DownloadSession::Phase;

namespace {

const QString waitForever = untilStopped();

QString refused(const QString &retrying)
{
    return "[download] Got error: HTTPConnection(host=x, port=443): Failed to establish a new connection: "
           "[Errno 111] Connection refused. "
        + retrying + "...";
}

struct Rig {
    ControllerRig controller;
    FakeNetworkWatch network;
    std::unique_ptr<BurbViewModel> vm;
    QUuid id;

    // A paused job of a link to `link`, and a controller that watches `network`.
    bool make(const QString &probe = QString(), const QString &link = "https://www.youtube.com/watch?v=frog1")
    {
        controller.tools.installAll();
        DownloadJob job = DownloadJob::create(
            link, VideoInfo{"frog1", "Лягушки", "U", {}, {}, {}}, controller.tempPath() + "/out", "none", 1);
        id = job.id;
        controller.save({{job}, job.folderPath, "none"});
        BurbDependencies deps = controller.dependencies();
        deps.networkWatch = &network;
        deps.networkProbe = probe;
        vm = std::make_unique<BurbViewModel>(deps);
        return vm->jobs().size() == 1;
    }

    // Starts the job with a first yt-dlp that sets `traps`, prints `lines`
    // and sleeps; later runs wait for ever.
    bool startSleeping(const QString &traps, const QStringList &lines)
    {
        QString script = traps + "echo '[download]  30.0% of 1.00MiB'\n";
        for (const QString &line : lines)
            script += "echo '" + line + "'\n";
        controller.tools.setScenario(1, script + "while :; do sleep 0.05; done");
        controller.tools.setScenario(waitForever);
        vm->resume(id);
        return QTest::qWaitFor([this] { return !network.watched.isEmpty(); }, 10000);
    }
};

} // namespace

class TestNetworkReturn : public QObject {
    Q_OBJECT
private slots:
    void retryPauseEndsWhenTheNetworkReturns();
    void flappingNetworkKeepsTheGrowingPause();
    void sleepingYtDlpIsRestartedWhenTheNetworkReturns();
    void ytDlpWaitingForItsThreadsIsTerminatedSoon();
    void watchedOnlyWhileWaiting();
    void probeAddressOverridesTheVideosHost();
    void wakeRestartsTheDownloadOnceTheHostAnswers();
    void wakeEndsARetryPauseOnceTheHostAnswers();
    void wakeLeavesAlone_data();
    void wakeLeavesAlone();
    void progressIsSavedBeforeSleep();
};

// A network that comes and goes every second: each return may cut a pause
// short only once that pause's length has passed since the last such cut.
void TestNetworkReturn::flappingNetworkKeepsTheGrowingPause()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.controller.tools.setScenario(
        "echo 'ERROR: Unable to download webpage: [Errno 101] Network is unreachable'\nexit 1");
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry);
    rig.network.comeBack(); // the first return cuts the 5 s pause short
    QTRY_COMPARE(rig.vm->jobs().first().attempts, 2);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry); // failed again: a 10 s pause
    for (int second = 1; second < 10; ++second) {
        rig.controller.scheduler.advance(1);
        rig.network.comeBack();
        QCOMPARE(rig.vm->jobs().first().attempts, 2);
    }
    rig.controller.scheduler.advance(1); // the pause itself is over
    QTRY_COMPARE(rig.vm->jobs().first().attempts, 3);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

void TestNetworkReturn::retryPauseEndsWhenTheNetworkReturns()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.controller.tools.setScenario(
        1, "echo 'ERROR: Unable to download webpage: [Errno 101] Network is unreachable'\nexit 1");
    rig.controller.tools.setScenario(waitForever);
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry);
    QCOMPARE(rig.network.watched, QStringLiteral("www.youtube.com:443"));

    rig.network.comeBack();
    QCOMPARE(rig.vm->session().phase(), Phase::running);
    const DownloadJob job = rig.vm->jobs().first();
    QCOMPARE(job.attempts, 2);
    QCOMPARE(job.status, JobStatus::connecting(2, JobStatus::Cause::networkBack));
    QCOMPARE(rig.controller.scheduler.pendingCount(), 1); // the pause is over; the new attempt's stall watch
    QVERIFY(rig.network.watched.isEmpty());
    QTRY_COMPARE(rig.controller.tools.calls(), 2);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

void TestNetworkReturn::sleepingYtDlpIsRestartedWhenTheNetworkReturns()
{
    Rig rig;
    QVERIFY(rig.make());
    QVERIFY(rig.startSleeping("trap 'echo stopped > \"$base/first\"; exit 1' INT\n",
        {refused("Retrying (3/inf)"), "Sleeping 4.00 seconds ..."}));
    QCOMPARE(rig.vm->session().phase(), Phase::sleeping);
    QCOMPARE(rig.vm->jobs().first().status.kind(), JobStatus::Kind::ytDlpSleeping);
    QCOMPARE(rig.vm->jobs().first().status.failure().kind, YtDlpFailure::Kind::network);
    QCOMPARE(rig.vm->jobs().first().status.seconds(), 4.0);

    rig.network.comeBack();
    QCOMPARE(rig.vm->session().phase(), Phase::restarting);
    QTRY_COMPARE(rig.controller.tools.calls(), 2);
    QTRY_VERIFY(QFileInfo::exists(rig.controller.tools.home() + "/first")); // interrupted, not killed
    QCOMPARE(rig.vm->session().phase(), Phase::running);
    QCOMPARE(rig.vm->jobs().first().attempts, 2);
    QCOMPARE(rig.vm->jobs().first().status, JobStatus::connecting(2, JobStatus::Cause::networkBack));
    QCOMPARE(rig.vm->jobs().first().progress, 0.3); // nothing lost
    QVERIFY(rig.network.watched.isEmpty());         // the new run is not sleeping
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

// yt-dlp fetching fragments in parallel takes the interrupt but stays until
// every thread's own retry pause is over; the restart does not wait the
// stop's 4 s for it.
void TestNetworkReturn::ytDlpWaitingForItsThreadsIsTerminatedSoon()
{
    Rig rig;
    QVERIFY(rig.make());
    QVERIFY(rig.startSleeping("trap 'echo int >> \"$base/signals\"' INT\n"
                              "trap 'echo term >> \"$base/signals\"; exit 1' TERM\n",
        {refused("Retrying fragment 7 (3/inf)")}));

    QElapsedTimer clock;
    clock.start();
    rig.network.comeBack();
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller.tools.calls(), 2, 10000);
    // Generous against the short grace, yet short of the stop's 4 s.
    QVERIFY2(clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
    QFile received(rig.controller.tools.home() + "/signals");
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), QByteArray("int\nterm\n")); // asked to stop in order first
    QCOMPARE(rig.vm->session().phase(), Phase::running);
    QCOMPARE(rig.vm->jobs().first().attempts, 2);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

void TestNetworkReturn::watchedOnlyWhileWaiting()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.network.comeBack(); // idle: nothing to do
    QVERIFY(!rig.vm->isBusy());
    QCOMPARE(rig.controller.tools.calls(), 0);

    rig.controller.tools.setScenario("echo '[download]  30.0% of 1.00MiB'\n" + waitForever);
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->jobs().first().progress, 0.3);
    QVERIFY(rig.network.watched.isEmpty());
    rig.network.comeBack(); // downloading fine: no restart
    QTest::qWait(200);
    QCOMPARE(rig.controller.tools.calls(), 1);
    QCOMPARE(rig.vm->session().phase(), Phase::running);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
    QVERIFY(rig.network.watched.isEmpty());
}

void TestNetworkReturn::probeAddressOverridesTheVideosHost()
{
    Rig rig;
    QVERIFY(rig.make("127.0.0.1:8099", "https://youtu.be/frog1"));
    rig.controller.tools.setScenario("exit 1");
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry);
    QCOMPARE(rig.network.watched, QStringLiteral("127.0.0.1:8099"));
    rig.vm->stopDownload();
    QVERIFY(rig.network.watched.isEmpty());
}

// After a sleep the child's connections hang with no error; the attempt
// starts again from the partial files, once the video's host answers.
void TestNetworkReturn::wakeRestartsTheDownloadOnceTheHostAnswers()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.controller.tools.setScenario(1,
        "trap 'echo stopped > \"$base/first\"; exit 1' INT\n"
        "echo '[download]  30.0% of 1.00MiB'\nwhile :; do sleep 0.05; done");
    rig.controller.tools.setScenario(waitForever);
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->jobs().first().progress, 0.3);
    QVERIFY(rig.network.watched.isEmpty());

    rig.network.wake();
    QCOMPARE(rig.network.watched, QStringLiteral("www.youtube.com:443"));
    QVERIFY(rig.network.presumedAway);
    QTest::qWait(100);
    QCOMPARE(rig.controller.tools.calls(), 1); // not before the host answers
    QCOMPARE(rig.vm->session().phase(), Phase::running);

    rig.network.comeBack();
    QCOMPARE(rig.vm->session().phase(), Phase::restarting);
    QTRY_COMPARE(rig.controller.tools.calls(), 2);
    QTRY_VERIFY(QFileInfo::exists(rig.controller.tools.home() + "/first")); // interrupted, not killed
    QCOMPARE(rig.vm->jobs().first().status, JobStatus::connecting(2, JobStatus::Cause::woke));
    QCOMPARE(rig.vm->jobs().first().progress, 0.3);
    QVERIFY(rig.network.watched.isEmpty());
    rig.network.comeBack(); // a later return of a healthy download does nothing
    QTest::qWait(100);
    QCOMPARE(rig.controller.tools.calls(), 2);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

// A wake during the growing pause starts the next attempt at once, even
// just after a network return cut the pause before short.
void TestNetworkReturn::wakeEndsARetryPauseOnceTheHostAnswers()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.controller.tools.setScenario(
        "echo 'ERROR: Unable to download webpage: [Errno 101] Network is unreachable'\nexit 1");
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry);
    rig.network.comeBack();
    QTRY_COMPARE(rig.vm->jobs().first().attempts, 2);
    QTRY_COMPARE(rig.vm->session().phase(), Phase::waitingForRetry);
    rig.network.comeBack(); // too soon for another cut
    QCOMPARE(rig.vm->jobs().first().attempts, 2);

    rig.network.wake();
    QVERIFY(rig.network.presumedAway);
    rig.network.comeBack();
    QCOMPARE(rig.vm->jobs().first().attempts, 3);
    QCOMPARE(rig.vm->jobs().first().status, JobStatus::connecting(3, JobStatus::Cause::woke));
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

void TestNetworkReturn::wakeLeavesAlone_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("phase");
    QTest::newRow("idle") << QString() << int(Phase::idle);
    QTest::newRow("rate-limited") << "echo 'ERROR: [youtube] frog1: This content is not available, try again later. The current "
                                     "session has been rate-limited by YouTube for up to an hour.'\nexit 1"
                                  << int(Phase::waitingForRetry);
}

// Nothing that waits for something else than the network moves on a wake.
void TestNetworkReturn::wakeLeavesAlone()
{
    QFETCH(QString, script);
    QFETCH(int, phase);
    Rig rig;
    QVERIFY(rig.make());
    if (!script.isEmpty()) {
        rig.controller.tools.setScenario(script);
        rig.vm->resume(rig.id);
        QTRY_COMPARE(rig.vm->session().phase(), Phase(phase));
    }
    const qint64 attempts = rig.vm->jobs().first().attempts;
    rig.network.wake();
    QVERIFY(rig.network.watched.isEmpty()); // so no return is told
    QVERIFY(!rig.network.presumedAway);
    QTest::qWait(100);
    QCOMPARE(rig.vm->session().phase(), Phase(phase));
    QCOMPARE(rig.vm->jobs().first().attempts, attempts);
    QVERIFY(rig.network.watched.isEmpty());
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

// What is shown is what is on disk when the lid closes.
void TestNetworkReturn::progressIsSavedBeforeSleep()
{
    Rig rig;
    QVERIFY(rig.make());
    rig.controller.tools.setScenario("echo '[download]  30.0% of 1.00MiB'\nsleep 0.3\n"
                                     "echo '[download]  60.0% of 1.00MiB'\n" + waitForever);
    rig.vm->resume(rig.id);
    QTRY_COMPARE(rig.vm->jobs().first().progress, 0.6);
    QVERIFY(rig.controller.saved()->jobs.first().progress < 0.6); // paced
    rig.network.sleep();
    QTRY_COMPARE(rig.controller.saved()->jobs.first().progress, 0.6);
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

QTEST_GUILESS_MAIN(TestNetworkReturn)
#include "tst_networkreturn.moc"
