#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "ReleaseServer.h"
#include "SigningKey.h"
#include "controller/YtDlpOwnership.h"
#include "net/YtDlpInstaller.h"

using namespace burb;
using namespace burbtest;

namespace {

// The stand-in as the release holds it: a newer version that works.
QByteArray released()
{
    QString script = FakeTools::ytdlpScript();
    script.replace(
        QStringLiteral("cat \"$base/version\" 2>/dev/null || echo 2026.08.19"), QStringLiteral("echo 2026.09.01"));
    script.replace(QStringLiteral("#!/bin/sh\n"), QStringLiteral("#!/bin/sh\n# from the release\n"));
    return script.toUtf8();
}

const QString siteChanged
    = QStringLiteral("echo 'ERROR: [youtube] frog1: Requested format is not available. Use --list-formats' >&2\nexit 1");

// The stand-in as the nightly builds hold it: newer still, and it works.
QByteArray nightlyBuild()
{
    QString script = FakeTools::ytdlpScript();
    script.replace(QStringLiteral("cat \"$base/version\" 2>/dev/null || echo 2026.08.19"),
        QStringLiteral("echo 2026.08.20.232944"));
    script.replace(QStringLiteral("#!/bin/sh\n"), QStringLiteral("#!/bin/sh\n# a nightly build\n"));
    return script.toUtf8();
}

} // namespace

class TestSelfHeal : public QObject {
    Q_OBJECT

    std::unique_ptr<SigningKey> m_key;

    struct World {
        ReleaseServer server;
        ReleaseServer nightly; // the nightly builds' own releases
        ControllerRig rig;
        QUuid job;
        QString ytdlp() const { return rig.tools.binDir() + "/yt-dlp"; }
        QString ownerPath() const { return QFileInfo(rig.statePath()).absolutePath() + "/ytdlp-owner.json"; }
        QString newestPath() const { return QFileInfo(rig.statePath()).absolutePath() + "/ytdlp-newest.json"; }
    };

    // The controller of the next start over the world's files, its updates
    // pointed at the local releases.
    BurbViewModel &start(World &w)
    {
        BurbViewModel &vm = w.rig.make();
        const QString home = w.rig.tools.home(), base = w.server.base(), nightly = w.nightly.base(),
                      keyring = m_key->keyring(), fingerprint = m_key->fingerprint();
        vm.setUpdaterFactory([home, base, nightly, keyring, fingerprint](QObject *parent) {
            YtDlpInstaller::Options options;
            options.home = home;
            options.release = base;
            options.nightlyRelease = nightly;
            options.keyring = keyring;
            options.keyFingerprint = fingerprint;
            options.transferTimeoutMs = 5000;
            return new YtDlpInstaller(options, parent);
        });
        return vm;
    }

    // The first attempt has failed and the look-up its failure started has been answered.
    static bool firstFailureLookedInto(World &w)
    {
        return QTest::qWaitFor(
            [&w] { return w.rig.vm().jobs().first().state == JobState::retrying && QFileInfo::exists(w.newestPath()); },
            30000);
    }

    // A job whose first attempt fails as YouTube's change breaks the
    // yt-dlp in use; the release holds a newer one, signed by the test key.
    bool prepare(World &w, bool burbletsOwn)
    {
        w.server.setRelease(released());
        w.server.setLatest("2026.09.01");
        if (!m_key->signRelease(w.server))
            return false;
        w.rig.tools.installAll();
        if (burbletsOwn)
            YtDlpOwnership(w.ownerPath()).installed(w.ytdlp());
        w.rig.tools.setScenario(1, siteChanged);
        w.rig.tools.setScenario("run_download");
        const DownloadJob job = makeJob("frog1", JobState::paused, w.rig.tempPath() + "/out");
        w.job = job.id;
        w.rig.save({{job}, job.folderPath, "none"});
        w.nightly.setRelease(nightlyBuild());
        w.nightly.setLatest("2026.08.20.232944");
        if (!m_key->signRelease(w.nightly))
            return false;
        start(w);
        return true;
    }

private slots:
    void initTestCase()
    {
        m_key = std::make_unique<SigningKey>(QStringLiteral("Release"));
        QVERIFY(m_key->valid());
    }
    void cleanupTestCase()
    {
        m_key.reset();
        ProcessRunner::endAll();
    }

    // Burblet's own yt-dlp is replaced by the newer release by itself, and
    // the job goes on with no click.
    void aSiteChangeIsMendedWithNoClick()
    {
        World w;
        QVERIFY(prepare(w, true));
        BurbViewModel &vm = w.rig.vm();
        vm.resume(w.job);
        QTRY_COMPARE_WITH_TIMEOUT(vm.jobs().first().state, JobState::finished, 120000);
        QCOMPARE(vm.jobs().first().attempts, 2);
        QCOMPARE(readFile(w.ytdlp()), released());
        QCOMPARE(w.server.requested().first(), QStringLiteral("latest"));
        QCOMPARE(vm.ytDlp().problem, YtDlpCheck::Problem::none);
    }

    // Someone else's yt-dlp is not touched: the card offers the newer one.
    void anotherOnesYtDlpIsOffered()
    {
        World w;
        QVERIFY(prepare(w, false));
        BurbViewModel &vm = w.rig.vm();
        const QByteArray before = readFile(w.ytdlp());
        vm.resume(w.job);
        QTRY_COMPARE_WITH_TIMEOUT(vm.ytDlp().problem, YtDlpCheck::Problem::brokenBySite, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(vm.ytDlp().newest.has_value(), 30000);
        QCOMPARE(vm.ytDlp().newest->text, QStringLiteral("2026.09.01"));
        QCOMPARE(w.server.requested(), QStringList{"latest"}); // asked, nothing fetched
        QCOMPARE(readFile(w.ytdlp()), before);
        QCOMPARE(vm.jobs().first().state, JobState::retrying);
        QVERIFY(!vm.install().running);
        QVERIFY(!vm.ytDlp().nightlyOffered); // a newer stable comes first

        // Asked once an hour at most, however often it fails meanwhile.
        w.rig.tools.setScenario(siteChanged);
        w.rig.scheduler.advance(5);
        QTRY_COMPARE(w.rig.tools.calls(), 2);
        QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
        QTest::qWait(300);
        QCOMPARE(w.server.requested(), QStringList{"latest"});

        // Said yes once: an hour on, the next failure replaces it and the job finishes.
        vm.setMayUpdateYtDlp(true);
        w.rig.tools.setScenario("run_download");
        w.rig.tools.setScenario(3, siteChanged);
        w.rig.scheduler.advance(BurbViewModel::healLookupInterval);
        QTRY_COMPARE_WITH_TIMEOUT(vm.jobs().first().state, JobState::finished, 120000);
        QCOMPARE(readFile(w.ytdlp()), released());
        QCOMPARE(w.server.requested().count("latest"), 2);
        QVERIFY(w.nightly.requested().isEmpty());
    }

    void nightlyOfferedWhenTheNewestStableFails_data()
    {
        QTest::addColumn<QString>("latest"); // the newest stable; empty: no answer
        QTest::addColumn<bool>("offered");
        QTest::newRow("the one in use") << "2026.08.19" << true;
        QTest::newRow("older than the one in use") << "2026.08.01" << true;
        QTest::newRow("no answer") << "" << false;
        QTest::newRow("a newer one") << "2026.09.01" << false;
    }

    // Only once the newest stable release is known to be in use, and the
    // next attempt fails the same way, are the nightly builds offered.
    void nightlyOfferedWhenTheNewestStableFails()
    {
        QFETCH(QString, latest);
        QFETCH(bool, offered);
        World w;
        QVERIFY(prepare(w, false));
        w.server.setLatest(latest);
        w.rig.tools.setScenario(siteChanged);
        BurbViewModel &vm = w.rig.vm();
        vm.resume(w.job);
        QVERIFY(firstFailureLookedInto(w));
        QCOMPARE(vm.ytDlp().problem, YtDlpCheck::Problem::brokenBySite);
        QVERIFY(!vm.ytDlp().nightlyOffered); // one failure is not yet a lasting one

        w.rig.scheduler.advance(5);
        QTRY_COMPARE(w.rig.tools.calls(), 2);
        QTRY_COMPARE(vm.jobs().first().state, JobState::retrying);
        QCOMPARE(vm.ytDlp().problem, YtDlpCheck::Problem::brokenBySite);
        QCOMPARE(vm.ytDlp().nightlyOffered, offered);
        QCOMPARE(w.server.requested(), QStringList{"latest"});
        QVERIFY(w.nightly.requested().isEmpty()); // offered, not taken
        QCOMPARE(vm.ytDlpChannel(), YtDlpChannel::stable);
    }

    // Taking the nightly builds installs the newest of them; the job goes on
    // with no click, and the choice outlives the start.
    void nightlyChosenIsInstalledAndRemembered()
    {
        World w;
        QVERIFY(prepare(w, false));
        w.server.setLatest("2026.08.19");
        w.rig.tools.setScenario(siteChanged);
        w.rig.tools.setScenario(3, "run_download");
        BurbViewModel &vm = w.rig.vm();
        vm.resume(w.job);
        QVERIFY(firstFailureLookedInto(w));
        w.rig.scheduler.advance(5);
        QTRY_VERIFY(vm.ytDlp().nightlyOffered);

        vm.useNightlyYtDlp();
        QCOMPARE(vm.ytDlpChannel(), YtDlpChannel::nightly);
        QTRY_COMPARE_WITH_TIMEOUT(vm.jobs().first().state, JobState::finished, 120000);
        QCOMPARE(vm.jobs().first().attempts, 3);
        QCOMPARE(readFile(w.ytdlp()), nightlyBuild());
        QCOMPARE(w.nightly.requested(), QStringList({"SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"}));
        QCOMPARE(w.server.requested(), QStringList{"latest"});
        QVERIFY(!vm.ytDlp().nightlyOffered);
        QCOMPARE(vm.ytDlp().problem, YtDlpCheck::Problem::none);

        BurbViewModel &next = start(w);
        QCOMPARE(next.ytDlpChannel(), YtDlpChannel::nightly);
    }

    // Once chosen, the nightly builds are where a later site change looks,
    // and a newer build heals Burblet's own yt-dlp by itself.
    void laterUpdatesFollowTheNightlyBuilds()
    {
        World w;
        {
            YtDlpOwnership owner(w.ownerPath());
            owner.setChannel(YtDlpChannel::nightly);
        }
        QVERIFY(prepare(w, true));
        BurbViewModel &vm = w.rig.vm();
        QCOMPARE(vm.ytDlpChannel(), YtDlpChannel::nightly);
        vm.resume(w.job);
        QTRY_COMPARE_WITH_TIMEOUT(vm.jobs().first().state, JobState::finished, 120000);
        QCOMPARE(readFile(w.ytdlp()), nightlyBuild());
        QCOMPARE(w.nightly.requested(), QStringList({"latest", "SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"}));
        QVERIFY(w.server.requested().isEmpty());
        // Kept with the owner's record of the file it put in place.
        const QJsonObject owner = QJsonDocument::fromJson(readFile(w.ownerPath())).object();
        QCOMPARE(owner.value("channel").toString(), QStringLiteral("nightly"));
        QCOMPARE(owner.value("path").toString(), QFileInfo(w.ytdlp()).absoluteFilePath());
    }
};

QTEST_GUILESS_MAIN(TestSelfHeal)
#include "tst_selfheal.moc"
