#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "FakeNetworkWatch.h"
#include "model/FileName.h"

using namespace burb;
using namespace burbtest;

namespace {

struct Rig {
    ControllerRig controller;
    FakeNetworkWatch network;
    std::unique_ptr<BurbViewModel> vm;
    QUuid id;

    // A paused job, run by a yt-dlp that prints `script`'s lines and fails.
    bool start(const QString &script)
    {
        controller.tools.installAll();
        DownloadJob job = makeJob("frog1", JobState::paused, controller.tempPath() + "/out");
        id = job.id;
        controller.save({{job}, job.folderPath, "none"});
        BurbDependencies deps = controller.dependencies();
        deps.networkWatch = &network;
        vm = std::make_unique<BurbViewModel>(deps);
        controller.tools.setScenario(script);
        vm->resume(id);
        return QTest::qWaitFor([this] { return vm->session().phase() == DownloadSession::Phase::waitingForRetry; }, 10000);
    }
    const DownloadJob &job() const { return vm->jobs().first(); }
};

QString failing(QString error, const QString &before = {})
{
    error.replace("'", "'\\''"); // within the shell's single quotes
    return before + "echo 'ERROR: " + error + "' >&2\nexit 1";
}

} // namespace

class TestSlowFailures : public QObject {
    Q_OBJECT
private slots:
    void pacedByTheirCause_data();
    void pacedByTheirCause();
    void pickingABrowserTriesABotCheckAtOnce();
    void forbiddenWithNothingFetchedIsASiteChange();
    void aRefusedNameIsFittedOnce();
    void aBrokenFileIsNotDone();
    void aNameTooLongRests();
};

using Failure = YtDlpFailure::Kind;

// Each kind retries for ever, at the pace its cause allows; the slow ones do
// not watch the network, whose return cannot help them.
void TestSlowFailures::pacedByTheirCause_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<Failure>("kind");
    QTest::addColumn<int>("pause");
    QTest::addColumn<bool>("watchesNetwork");
    QTest::newRow("bot check") << "[youtube] frog1: Sign in to confirm you’re not a bot. Use --cookies-from-browser"
                               << Failure::botCheck << 900 << false;
    QTest::newRow("rate limit") << "[youtube] frog1: This content isn't available, try again later. The current "
                                   "session has been rate-limited by YouTube for up to an hour."
                                << Failure::rateLimited << 3600 << false;
    QTest::newRow("gone") << "[youtube] frog1: This video has been removed by the uploader" << Failure::unavailable
                          << 1800 << false;
    QTest::newRow("site change") << "[youtube] frog1: Requested format is not available" << Failure::siteChange << 5
                                 << true;
    QTest::newRow("network") << "Unable to download webpage: <urlopen error [Errno 111] Connection refused>"
                             << Failure::network << 5 << true;
}

void TestSlowFailures::pacedByTheirCause()
{
    QFETCH(QString, error);
    QFETCH(Failure, kind);
    QFETCH(int, pause);
    QFETCH(bool, watchesNetwork);
    Rig rig;
    QVERIFY(rig.start(failing(error)));
    const JobStatus &status = rig.job().status;
    QCOMPARE(status.kind(), JobStatus::Kind::retrying);
    QCOMPARE(status.failure().kind, kind);
    QCOMPARE(status.pauseSeconds(), pause);
    // A slow kind tells when it is due, for the countdown.
    QCOMPARE(status.seconds(), status.failure().isSlow() ? rig.controller.scheduler.now() + pause : 0.0);
    QCOMPARE(rig.controller.scheduler.requestedDelays().last(), double(pause));
    QCOMPARE(!rig.network.watched.isEmpty(), watchesNetwork);
    QCOMPARE(rig.controller.saved()->jobs.first().status, status);

    // And it does retry: the pause ends, the next attempt runs.
    rig.controller.scheduler.advance(pause);
    QTRY_COMPARE(rig.controller.tools.calls(), 2);
}

void TestSlowFailures::pickingABrowserTriesABotCheckAtOnce()
{
    Rig rig;
    QVERIFY(rig.start(failing("[youtube] frog1: Sign in to confirm you’re not a bot")));
    QCOMPARE(rig.controller.tools.calls(), 1);
    rig.controller.tools.setScenario(untilStopped());
    rig.vm->setCookiesBrowser("firefox");
    QTRY_COMPARE(rig.controller.tools.calls(), 2);
    QCOMPARE(rig.vm->session().phase(), DownloadSession::Phase::running);
    const QStringList args = rig.controller.tools.arguments(2);
    QCOMPARE(args.at(args.indexOf("--cookies-from-browser") + 1), QStringLiteral("firefox"));
    QCOMPARE(rig.job().cookiesBrowser, QStringLiteral("firefox"));
    rig.vm->stopDownload();
    QTRY_VERIFY(!rig.vm->isBusy());
}

// 403 to every media request of an attempt that got nothing: YouTube refuses
// this yt-dlp. With bytes flowing first, it is a passing server fault.
void TestSlowFailures::forbiddenWithNothingFetchedIsASiteChange()
{
    const QString forbidden = "unable to download video data: HTTP Error 403: Forbidden";
    {
        Rig rig;
        QVERIFY(rig.start(failing(forbidden, "echo '[download]   0.0% of 10.00MiB'\n")));
        QCOMPARE(rig.job().status.failure().kind, Failure::siteChange);
    }
    {
        Rig rig;
        QVERIFY(rig.start(
            failing(forbidden, "echo '[download]   0.0% of 10.00MiB'\necho '[download]  40.0% of 10.00MiB'\n")));
        QCOMPARE(rig.job().status.failure().kind, Failure::http);
        QCOMPARE(rig.job().status.failure().httpStatus, 403);
    }
}

// A job saved by an earlier version with a name its folder refuses gets
// one that fits, once, and finishes.
void TestSlowFailures::aRefusedNameIsFittedOnce()
{
    ControllerRig rig;
    rig.tools.installAll();
    DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    job.title = QString::fromUtf16(u"日").repeated(120);
    job.outputBase = job.title + " [frog1]"; // 368 bytes: as cut by characters alone
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(1, failing("unable to open for writing: [Errno 36] File name too long: 'x.part'"));
    rig.tools.setScenario("run_download");
    vm.resume(job.id);
    QTRY_COMPARE(vm.session().phase(), DownloadSession::Phase::waitingForRetry);
    const QString fitted = vm.jobs().first().outputBase;
    QVERIFY(fitted.toUtf8().size() + FileName::suffixReserve <= 255);
    QVERIFY(fitted.endsWith(" [frog1]"));
    QCOMPARE(rig.saved()->jobs.first().outputBase, fitted);
    rig.scheduler.advance(5);
    QTRY_COMPARE(vm.jobs().first().state, JobState::finished);
    const QStringList args = rig.tools.arguments(2);
    QCOMPARE(args.at(args.indexOf("--output") + 1), fitted + ".%(ext)s");
}

// A finished file with a stream much shorter than the others (a fragment
// lost to a kill) is no finished download: it starts over from nothing.
void TestSlowFailures::aBrokenFileIsNotDone()
{
    ControllerRig rig;
    rig.tools.installAll();
    // ffprobe beside ffmpeg: the audio 2 s short the first time, whole the next.
    rig.tools.install("ffprobe", "#!/bin/sh\nPATH=/usr/bin:/bin\nbase=\"$(dirname \"$0\")/../..\"\n"
                                 "if [ -e \"$base/probed\" ]; then printf '40.0\\n39.99\\n'; else touch \"$base/probed\"; "
                                 "printf '40.0\\n37.99\\n'; fi\n");
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario("write_output\nexit 0");
    vm.resume(job.id);
    QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
    QCOMPARE(vm.jobs().first().status.failure().kind, Failure::brokenFile);
    QVERIFY(QDir(job.folderPath).entryList(QDir::Files).isEmpty()); // the broken file went
    rig.scheduler.advance(vm.jobs().first().status.pauseSeconds());
    QTRY_VERIFY2(vm.jobs().first().state == JobState::finished,
        qPrintable(vm.jobs().first().status.raw() + QStringLiteral(" runs %1").arg(rig.tools.calls())));
    QCOMPARE(rig.tools.calls(), 2);
}

void TestSlowFailures::aNameTooLongRests()
{
    ControllerRig rig;
    rig.tools.installAll();
    const DownloadJob job = makeJob("frog1", JobState::paused, rig.tempPath() + "/out");
    rig.save({{job}, job.folderPath, "none"});
    BurbViewModel &vm = rig.make();
    rig.tools.setScenario(failing("unable to open for writing: [Errno 36] File name too long: 'x.part'"));
    vm.resume(job.id);
    QTRY_VERIFY(!vm.isBusy());
    QCOMPARE(vm.jobs().first().state, JobState::paused);
    QCOMPARE(vm.jobs().first().status.kind(), JobStatus::Kind::nameRefused);
    QCOMPARE(rig.scheduler.pendingCount(), 0);
}

QTEST_GUILESS_MAIN(TestSlowFailures)
#include "tst_slowfailures.moc"
