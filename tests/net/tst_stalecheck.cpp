#include <QtTest>

#include "FakeTools.h"
#include "Files.h"
#include "ReleaseServer.h"
#include "controller/YtDlpOwnership.h"
#include "net/YtDlpInstaller.h"
#include "ui/NoticeText.h"

using namespace burb;
using namespace burbtest;

namespace {
using Problem = YtDlpCheck::Problem;

// A controller whose updates ask the local release server; the rig's clock
// stands at 2026-05-09.
struct World {
    ReleaseServer server;
    ControllerRig rig;

    explicit World(const QString &version)
    {
        rig.versionMemoryPath = rig.tempPath() + "/ytdlp-version.json";
        if (!version.isEmpty()) {
            rig.tools.installAll();
            rig.tools.setVersion(version);
        }
        server.setLatest("2026.05.01");
    }

    // The next start of the app: a new controller over the same files.
    BurbViewModel &start()
    {
        BurbViewModel &vm = rig.make();
        const QString home = rig.tools.home(), base = server.base();
        vm.setUpdaterFactory([home, base](QObject *parent) {
            YtDlpInstaller::Options options;
            options.home = home;
            options.release = base;
            options.transferTimeoutMs = 5000;
            return new YtDlpInstaller(options, parent);
        });
        vm.begin();
        return vm;
    }

    // Once yt-dlp has said its version and whatever that made Burblet send
    // has had time to arrive.
    bool settled(bool withYtDlp)
    {
        if (withYtDlp && !QTest::qWaitFor([this] { return QFileInfo::exists(rig.versionMemoryPath); }, 10000))
            return false;
        QTest::qWait(500);
        return true;
    }
};
} // namespace

class TestStaleCheck : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { ProcessRunner::endAll(); }

    void startAsksOnlyForAStaleYtDlp_data()
    {
        QTest::addColumn<QString>("version"); // empty: no yt-dlp at all
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("fresh") << "2026.04.01" << QStringList();
        QTest::newRow("90 days old") << "2026.02.08" << QStringList();
        QTest::newRow("91 days old") << "2026.02.07" << QStringList{"latest"};
        QTest::newRow("outdated") << "2023.03.04" << QStringList();
        QTest::newRow("missing") << "" << QStringList();
    }

    // A start sends nothing anywhere unless yt-dlp is past its 90 days; then
    // it asks which release is the newest, and nothing more.
    void startAsksOnlyForAStaleYtDlp()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, requests);
        World w(version);
        w.start();
        QVERIFY(w.settled(!version.isEmpty()));
        QCOMPARE(w.server.requested(), requests);
    }

    // The stale notice names the newer release; Burblet's own yt-dlp is not
    // replaced outside a failure.
    void staleNoticeNamesTheNewerRelease()
    {
        World w("2025.12.01");
        YtDlpOwnership(QFileInfo(w.rig.statePath()).absolutePath() + "/ytdlp-owner.json")
            .installed(w.rig.tools.binDir() + "/yt-dlp");
        const QByteArray before = readFile(w.rig.tools.binDir() + "/yt-dlp");
        BurbViewModel &vm = w.start();
        QTRY_VERIFY(vm.ytDlp().newest.has_value());
        QCOMPARE(vm.ytDlp().problem, Problem::stale);
        QCOMPARE(NoticeText::of(vm.ytDlp()),
            QStringLiteral("yt-dlp давно не обновлялся (версия 2025.12.01) — вышел yt-dlp 2026.05.01"));
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested(), QStringList{"latest"});
        QCOMPARE(readFile(w.rig.tools.binDir() + "/yt-dlp"), before);
        QVERIFY(!vm.install().running);
    }

    void noNewerReleaseKeepsThePlainNotice_data()
    {
        QTest::addColumn<QString>("latest"); // empty: the server has no answer
        QTest::newRow("the same") << "2025.12.01";
        QTest::newRow("an older one") << "2025.11.12";
        QTest::newRow("no answer") << "";
    }

    void noNewerReleaseKeepsThePlainNotice()
    {
        QFETCH(QString, latest);
        World w("2025.12.01");
        w.server.setLatest(latest);
        BurbViewModel &vm = w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested(), QStringList{"latest"});
        QCOMPARE(vm.ytDlp().problem, Problem::stale);
        QVERIFY(!vm.ytDlp().newest);
        QCOMPARE(NoticeText::of(vm.ytDlp()), QStringLiteral("yt-dlp давно не обновлялся (версия 2025.12.01)"));
    }

    // At most once a day, also over many starts; the answer is still told
    // at a start that did not ask.
    void askedOnceADay()
    {
        World w("2025.12.01");
        w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested().size(), 1);

        w.rig.scheduler.advance(BurbViewModel::staleLookupInterval - 60);
        BurbViewModel &again = w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested().size(), 1);
        QCOMPARE(again.ytDlp().problem, Problem::stale);
        QVERIFY(again.ytDlp().newest.has_value());
        QCOMPARE(again.ytDlp().newest->text, QStringLiteral("2026.05.01"));

        // The window left open: a day after the last answer it asks again.
        w.server.setLatest("2026.05.08");
        w.rig.scheduler.advance(120);
        QTRY_COMPARE(w.server.requested().size(), 2);
        QTRY_COMPARE(again.ytDlp().newest->text, QStringLiteral("2026.05.08"));

        // A start a day on asks again, and once only.
        w.rig.destroy();
        w.rig.scheduler.advance(BurbViewModel::staleLookupInterval);
        w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested().size(), 3);
    }

    // A memory that cannot be read, or a clock set back, is no reason to stay silent.
    void doubtfulMemoryAsksAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("damaged") << "garbage";
        QTest::newRow("gone") << "remove";
        QTest::newRow("clock set back") << "back";
    }

    void doubtfulMemoryAsksAgain()
    {
        QFETCH(QString, change);
        World w("2025.12.01");
        w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested().size(), 1);
        const QString memory = QFileInfo(w.rig.statePath()).absolutePath() + "/ytdlp-newest.json";
        QVERIFY(QFileInfo::exists(memory));
        if (change == u"garbage")
            QVERIFY(writeFile(memory, "{\"askedAt\": \"soon\", \"channel\": 3}\n\x01"));
        else if (change == u"remove")
            QVERIFY(QFile::remove(memory));
        else
            w.rig.scheduler.advance(-3600);
        w.start();
        QVERIFY(w.settled(true));
        QCOMPARE(w.server.requested().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStaleCheck)
#include "tst_stalecheck.moc"
