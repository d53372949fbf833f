#include <QtTest>

#include "E2eRig.h"
#include "Files.h"
#include "ReleaseServer.h"
#include "SigningKey.h"
#include "controller/YtDlpOwnership.h"

using namespace burb;
using namespace burbtest;

namespace {

// A version named by the day `days` from today, as yt-dlp names its releases.
QString versionDaysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy.MM.dd"));
}

// Answers `--version` with `version` before the rest of `script` runs.
QByteArray answeringVersion(const QByteArray &script, const QString &version)
{
    QByteArray body = script;
    const qsizetype firstLine = body.indexOf('\n') + 1;
    body.insert(firstLine, "if [ \"$1\" = --version ]; then echo " + version.toUtf8() + "; exit 0; fi\n");
    return body;
}

bool replaceExecutable(const QString &path, const QByteArray &bytes)
{
    return writeFile(path, bytes,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

int linesIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

QStringList stagedIn(const QString &bin)
{
    return QDir(bin).entryList({QStringLiteral(".yt-dlp.*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The real application heals its own yt-dlp: the one Burblet put in
// ~/.local/bin fails every download as YouTube's change leaves it, and a
// newer release, signed by the key the app is pointed at, works.
class TestE2eHeal : public QObject {
    Q_OBJECT

    std::unique_ptr<SigningKey> m_key;

    struct Scene {
        E2eRig rig;
        ReleaseServer server;
        QByteArray broken;  // the yt-dlp in use
        QByteArray release; // the newer one that works
        QString brokenRuns() const { return rig.home() + "/broken-runs"; }
        QString releaseRuns() const { return rig.home() + "/release-runs"; }
        QString ytDlp() { return rig.tools().ytDlpPath(); }
    };

    // The job left downloading; the yt-dlp in use is Burblet's own and fails
    // with yt-dlp's words for a site change; the release serves `release`.
    QString prepare(Scene &s)
    {
        const QString problem = s.rig.setUp(JobState::downloading);
        if (!problem.isEmpty())
            return problem;
        const QByteArray shim = readFile(s.ytDlp());
        // The release's yt-dlp notes every run of itself, its version check too.
        s.release = answeringVersion(shim, versionDaysAgo(1));
        s.release.insert(s.release.indexOf('\n') + 1,
            "# the newer release\necho x >> '" + QFile::encodeName(s.releaseRuns()) + "'\n");
        s.broken = "#!/bin/sh\n"
                   "if [ \"$1\" = --version ]; then echo "
            + versionDaysAgo(30).toUtf8()
            + "; exit 0; fi\n"
              "echo x >> '"
            + QFile::encodeName(s.brokenRuns())
            + "'\n"
              "echo '[youtube] burbDash01: Downloading webpage'\n"
              "echo 'ERROR: [youtube] burbDash01: Unable to extract nsig function code; please report this issue on  "
              "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you "
              "are on the latest version using  yt-dlp -U' >&2\n"
              "exit 1\n";
        if (!replaceExecutable(s.ytDlp(), s.broken))
            return QStringLiteral("cannot write the broken yt-dlp");
        // Put there by Burblet's own update: its record of the file.
        YtDlpOwnership(QFileInfo(s.rig.statePath()).absolutePath() + "/ytdlp-owner.json").installed(s.ytDlp());
        s.server.setRelease(s.release);
        s.server.setLatest(versionDaysAgo(1));
        if (!m_key->signRelease(s.server))
            return QStringLiteral("cannot sign the release");
        s.rig.setVariable("BURBLET_YTDLP_RELEASE", s.server.base());
        s.rig.setVariable("BURBLET_YTDLP_KEYRING", m_key->keyring());
        s.rig.setVariable("BURBLET_YTDLP_KEY_FINGERPRINT", m_key->fingerprint());
        return {};
    }

private slots:
    void initTestCase()
    {
        m_key = std::make_unique<SigningKey>(QStringLiteral("Release"));
        QVERIFY(m_key->valid());
    }
    void cleanupTestCase() { m_key.reset(); }

    // The job finishes whole with no click: the newer release replaced the
    // broken yt-dlp, which ran once.
    void siteChangeHealedWithNoClick()
    {
        Scene s;
        const QString problem = prepare(s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QString error;
        AppRun *app = s.rig.launch(&error);
        QVERIFY2(app, qPrintable(error));
        QString why;
        QVERIFY2(s.rig.waitForJob(
                     *app, [](const DownloadJob &job) { return job.state == JobState::finished; }, 240000, &why),
            qPrintable(why));
        const QString whole = s.rig.finishedWhole(1.1);
        QVERIFY2(whole.isEmpty(), qPrintable(whole));
        QCOMPARE(linesIn(s.brokenRuns()), 1);
        QCOMPARE(readFile(s.ytDlp()), s.release);
        QVERIFY(linesIn(s.releaseRuns()) >= 2); // its version check, then the download
        QCOMPARE(s.server.requested(), QStringList({"latest", "SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"}));
        QCOMPARE(stagedIn(s.rig.tools().binDir()), QStringList());
        const QString quit = s.rig.quitLeavingNothing(*app);
        QVERIFY2(quit.isEmpty(), qPrintable(quit));
    }

    void refusedReleaseLeavesTheInstalledOne_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("mayRun"); // the release's file may run for its version
        const QStringList whole{"latest", "SHA2-256SUMS", "SHA2-256SUMS.sig", "yt-dlp"};
        QTest::newRow("one byte of yt-dlp changed") << "program" << whole << false;
        QTest::newRow("one byte of the checksum list changed")
            << "sums" << QStringList{"latest", "SHA2-256SUMS", "SHA2-256SUMS.sig"} << false;
        // Old genuine files served under the newest tag (a mirror, a proxy).
        QTest::newRow("an older signed release") << "older" << whole << true;
        QTest::newRow("the newest stable is older") << "older tag" << QStringList{"latest"} << false;
    }

    // A release that cannot be proven, or is older than the yt-dlp in use,
    // never replaces it: it stays byte for byte, and the job keeps failing.
    void refusedReleaseLeavesTheInstalledOne()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, requests);
        QFETCH(bool, mayRun);
        Scene s;
        const QString problem = prepare(s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (fault == u"program") {
            // Listed and signed as it was, served with one byte changed.
            QByteArray changed = s.release;
            const qsizetype at = changed.indexOf("# the newer release") + 6;
            changed[at] = 'N';
            s.server.set("yt-dlp", {changed});
        } else if (fault == u"sums") {
            QByteArray sums = s.server.body("SHA2-256SUMS");
            sums[0] = sums[0] == 'a' ? 'b' : 'a';
            s.server.set("SHA2-256SUMS", {sums});
        } else if (fault == u"older") {
            s.release = answeringVersion(s.release, versionDaysAgo(60));
            s.server.setRelease(s.release);
            QVERIFY(m_key->signRelease(s.server));
        } else {
            s.server.setLatest(versionDaysAgo(60));
        }

        QString error;
        AppRun *app = s.rig.launch(&error);
        QVERIFY2(app, qPrintable(error));
        QString why;
        QVERIFY2(E2eRig::waitUntil(
                     *app, [&] { return s.server.requested() == requests && linesIn(s.brokenRuns()) >= 1; }, 120000,
                     &why),
            qPrintable(why + "; asked for: " + s.server.requested().join(", ")));
        // Two more attempts (5 s and 10 s apart) come after the refused update
        // has ended; a job finished by a release let in ends the wait too.
        QVERIFY2(E2eRig::waitUntil(
                     *app,
                     [&] {
                         const std::optional<DownloadJob> job = s.rig.savedJob();
                         return linesIn(s.brokenRuns()) >= 3 || (job && job->state == JobState::finished);
                     },
                     120000, &why),
            qPrintable(why));
        QCOMPARE(readFile(s.ytDlp()), s.broken);
        QCOMPARE(s.server.requested(), requests); // asked once, never again within the hour
        if (!mayRun)
            QVERIFY(!QFileInfo::exists(s.releaseRuns()));
        QCOMPARE(stagedIn(s.rig.tools().binDir()), QStringList());
        const std::optional<DownloadJob> job = s.rig.savedJob();
        QVERIFY(job);
        // Still trying with the old yt-dlp: between attempts, or in the next one.
        QVERIFY2(job->state == JobState::retrying || job->state == JobState::downloading,
            qPrintable(rawValue(job->state)));
        QCOMPARE(QFileInfo(s.rig.outputFile()).exists(), false);
        const QString quit = s.rig.quitLeavingNothing(*app);
        QVERIFY2(quit.isEmpty(), qPrintable(quit));
    }

    void startAsksOnlyForAStaleYtDlp_data()
    {
        QTest::addColumn<int>("age"); // of the yt-dlp in use, in days
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("fresh") << 10 << QStringList();
        QTest::newRow("stale") << 200 << QStringList{"latest"};
    }

    // Started with nothing to resume, the app sends nothing to the release
    // server unless its yt-dlp is past its 90 days, and then asks once a day:
    // the second start the same day asks nothing.
    void startAsksOnlyForAStaleYtDlp()
    {
        QFETCH(int, age);
        QFETCH(QStringList, requests);
        E2eRig rig;
        const QString problem = rig.setUp(JobState::paused);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QString ytDlp = rig.tools().ytDlpPath();
        QVERIFY(replaceExecutable(ytDlp, answeringVersion(readFile(ytDlp), versionDaysAgo(age))));
        ReleaseServer server;
        server.setLatest(versionDaysAgo(1));
        ReleaseServer nightly;
        nightly.setLatest(versionDaysAgo(1) + ".232944");
        rig.setVariable("BURBLET_YTDLP_RELEASE", server.base());
        rig.setVariable("BURBLET_YTDLP_NIGHTLY_RELEASE", nightly.base());
        const QString versionMemory = QFileInfo(rig.statePath()).absolutePath() + "/ytdlp-version.json";

        for (int start = 1; start <= 2; ++start) {
            QString error;
            AppRun *app = rig.launch(&error);
            QVERIFY2(app, qPrintable(error));
            QString why;
            // yt-dlp has said its version, and what that made the app send has arrived.
            QVERIFY2(E2eRig::waitUntil(
                         *app, [&] { return QFileInfo::exists(versionMemory) && server.requested() == requests; },
                         60000, &why),
                qPrintable(why + "; asked for: " + server.requested().join(", ")));
            QTest::qWait(2000);
            QCOMPARE(server.requested(), requests);
            QCOMPARE(nightly.requested(), QStringList());
            const QString quit = rig.quitLeavingNothing(*app);
            QVERIFY2(quit.isEmpty(), qPrintable(quit));
        }
        QCOMPARE(rig.savedJob()->state, JobState::paused);
    }
};

QTEST_GUILESS_MAIN(TestE2eHeal)
#include "tst_e2e_heal.moc"
