#include <QTest>

#include "BurbQuackPlayer.h"
#include "BurbTheme.h"
#include "BurbIconView.h"
#include "BurbWindow.h"
#include "KwaBubble.h"
#include "UiFixture.h"

using namespace burb;
using burbtest::ManualScheduler;
using burbtest::UiWorld;

class TestKwa : public QObject {
    Q_OBJECT

    struct Setup {
        UiWorld world;
        std::unique_ptr<BurbViewModel> model;
        std::unique_ptr<BurbWindow> window;

        Setup()
        {
            world.setVideo(UiWorld::videoJson());
            model = world.makeModel();
        }
        void open(const BurbWindow::Options &options = {})
        {
            window = std::make_unique<BurbWindow>(model.get(), &world.scheduler, options);
            window->show();
        }
        ~Setup()
        {
            world.release();
            burbtest::waitFor([this] { return !model->isBusy(); });
            window.reset();
            model.reset();
        }
        // Starts a download that runs until release(); the mascot says kwa once.
        void start()
        {
            world.hold();
            UiWorld::analyse(*model, world.scheduler);
            model->startNewOrResume();
            QVERIFY(model->isBusy());
        }
        // Lets the running download complete; the mascot says kwa three times.
        void finish()
        {
            const qint64 pulse = model->kwaPulse();
            world.release();
            QTRY_VERIFY_WITH_TIMEOUT(model->kwaPulse() == pulse + 1, 10000);
            QCOMPARE(model->kwaRepetitions(), 3);
        }
        bool bubbleUp() const { return window->kwaVisible(); }
    };

private slots:
    void initTestCase() { BurbTheme::apply(); }

    void repetitions_data()
    {
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<int>("kwas");
        QTest::newRow("0 still gives one kwa") << qint64(0) << 1;
        QTest::newRow("negative still gives one kwa") << qint64(-4) << 1;
        QTest::newRow("1") << qint64(1) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("3") << qint64(3) << 3;
        QTest::newRow("5 is capped at three") << qint64(5) << 3;
    }
    void repetitions()
    {
        QFETCH(qint64, asked);
        QFETCH(int, kwas);
        ManualScheduler scheduler;
        BurbQuackPlayer player(&scheduler);
        player.play(asked);
        QCOMPARE(player.kwasStarted(), 0); // nothing before the clock runs
        scheduler.advance(0);
        QCOMPARE(player.kwasStarted(), 1);
        // The others follow 0.95 s apart.
        for (int m = 1; m < 3; ++m) {
            scheduler.advance(0.94);
            QCOMPARE(player.kwasStarted(), std::min(m, kwas));
            scheduler.advance(0.01);
            QCOMPARE(player.kwasStarted(), std::min(m + 1, kwas));
        }
        scheduler.advance(10);
        QCOMPARE(player.kwasStarted(), kwas);
    }

    void soundsAreReleasedAfterOneAndAHalfSeconds()
    {
        ManualScheduler scheduler;
        BurbQuackPlayer player(&scheduler);
        player.play(2);
        scheduler.advance(0);
        QCOMPARE(player.activeSounds(), 1);
        scheduler.advance(0.95); // the second kwa starts
        QCOMPARE(player.activeSounds(), 2);
        scheduler.advance(0.54); // 1.49 s after the first
        QCOMPARE(player.activeSounds(), 2);
        scheduler.advance(0.02);
        QCOMPARE(player.activeSounds(), 1);
        scheduler.advance(0.95);
        QCOMPARE(player.activeSounds(), 0);
    }

    void missingSoundIsSilent()
    {
        ManualScheduler scheduler;
        BurbQuackPlayer player(&scheduler, QStringLiteral("/no/such/kva.wav"));
        player.play(3);
        QVERIFY(scheduler.requestedDelays().isEmpty());
        scheduler.advance(5);
        QCOMPARE(player.kwasStarted(), 0);
    }

    void shippedSoundExists() { QVERIFY(QFile::exists(QStringLiteral(":/kva.wav"))); }

    void startSaysKwaOnceAndHidesAfterOneAndAHalfSeconds()
    {
        Setup s;
        s.open();
        QVERIFY(!s.bubbleUp());
        QVERIFY(!s.window->kwaBubble()->isVisible());
        s.start();
        QCOMPARE(s.window->kwaGeneration(), 1);
        QVERIFY(s.bubbleUp());
        QVERIFY(s.window->kwaBubble()->isVisible());
        QCOMPARE(s.window->kwaBubble()->accessibleName(), QStringLiteral("Ква"));
        // It grows in from 0.82 and fades in.
        QTRY_COMPARE(s.window->kwaBubble()->reveal(), 1.0);
        s.world.scheduler.advance(1.49);
        QVERIFY(s.bubbleUp());
        s.world.scheduler.advance(0.02);
        QVERIFY(!s.bubbleUp());
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 1);
        // The fade-out ends with the bubble gone.
        QTRY_VERIFY(!s.window->kwaBubble()->isVisible());
    }

    void finishSaysKwaThreeTimesAndHidesAfterThreePointOne()
    {
        Setup s;
        s.start();
        s.open(); // created after the start: that kwa is not its event
        QCOMPARE(s.window->kwaGeneration(), 0);
        QVERIFY(!s.bubbleUp());
        s.finish();
        QCOMPARE(s.window->kwaGeneration(), 1);
        QVERIFY(s.bubbleUp());
        s.world.scheduler.advance(3.09);
        QVERIFY(s.bubbleUp());
        s.world.scheduler.advance(0.02);
        QVERIFY(!s.bubbleUp());
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 3);
    }

    void newerKwaKeepsTheBubble()
    {
        Setup s;
        s.open();
        s.start();
        s.world.scheduler.advance(1.0);
        s.finish();
        QCOMPARE(s.window->kwaGeneration(), 2);
        // The first event's hiding at 1.5 s is skipped.
        s.world.scheduler.advance(0.6);
        QVERIFY(s.bubbleUp());
        // The second hides it 3.1 s after it came.
        s.world.scheduler.advance(2.49);
        QVERIFY(s.bubbleUp());
        s.world.scheduler.advance(0.02);
        QVERIFY(!s.bubbleUp());
        s.world.scheduler.advance(5);
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 4);
    }

    void silentKwaStillShowsTheBubble()
    {
        Setup s;
        BurbWindow::Options options;
        options.soundPath = s.world.root.filePath(QStringLiteral("missing.wav"));
        s.open(options);
        s.start();
        QVERIFY(s.bubbleUp());
        s.world.scheduler.advance(1.6);
        QVERIFY(!s.bubbleUp());
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 0);
    }

    void bubbleSitsOverTheIconCorner()
    {
        Setup s;
        s.open();
        s.start();
        QWidget *icon = s.window->iconView();
        const QPoint iconTopRight = icon->mapTo(s.window.get(), QPoint(icon->width(), 0));
        KwaBubble *bubble = s.window->kwaBubble();
        const QRect capsule = bubble->capsuleRect().translated(bubble->pos());
        QCOMPARE(capsule.right() + 1, iconTopRight.x() + 5);
        QCOMPARE(capsule.top(), iconTopRight.y() - 9);
        // The header does not move for it.
        QCOMPARE(bubble->parentWidget(), s.window.get());
    }
};

QTEST_MAIN(TestKwa)
#include "tst_kwa.moc"
