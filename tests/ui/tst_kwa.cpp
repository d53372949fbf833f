#include <QTest>

#include "ui/BurbQuackPlayer.h"
#include "ui/BurbTheme.h"
#include "ui/BurbIconView.h"
#include "ui/BurbWindow.h"
#include "ui/KwaBubble.h"
#include "ui/KwaSound.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::ManualScheduler;
using burbtest::WindowFixture;

namespace {
// Starts a download that runs until released; the mascot says kwa once.
bool start(WindowFixture &s)
{
    if (!s.setVideo() || !s.hold() || !s.analyse())
        return false;
    const qint64 pulse = s.model->kwaPulse();
    s.model->startNewOrResume();
    // The croak comes once yt-dlp runs.
    return s.model->isBusy() && burbtest::waitFor([&] { return s.model->kwaPulse() == pulse + 1; });
}

// Lets the running download complete; the mascot says kwa three times.
bool finish(WindowFixture &s)
{
    // Read before release(), since completion raises the pulse; exactly one more is expected.
    const qint64 pulse = s.model->kwaPulse();
    return s.release() && burbtest::waitFor([&] { return s.model->kwaPulse() == pulse + 1; })
        && s.model->kwaRepetitions() == 3;
}

// The window's own state, not the widget's: it turns false at the hiding time, while the bubble is
// still fading out.
bool bubbleUp(const WindowFixture &s)
{
    return s.window->kwaVisible();
}
} // namespace

class TestKwa : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BurbTheme::apply();
        KwaSound::setModulePaths({QStringLiteral(BURB_KWA_MODULE)});
    }

    void repetitions_data()
    {
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<int>("kwas");
        QTest::newRow("0 still gives one kwa") << qint64(0) << 1;
        QTest::newRow("negative still gives one kwa") << qint64(-4) << 1;
        QTest::newRow("1") << qint64(1) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("3") << qint64(3) << 3;
        // Whatever is asked is held between 1 and 3.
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
        // Even the first kwa goes through the scheduler, with no delay; advancing by 0 runs what
        // is already due.
        scheduler.advance(0);
        QCOMPARE(player.kwasStarted(), 1);
        // The others follow 0.95 s apart.
        for (int m = 1; m < 3; ++m) {
            // With 2 kwas asked: 1 at 0.94 s, 2 at 0.95 s, still 2 at 1.89 s, and at 1.90 s min(3,
            // 2) keeps it at 2.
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
        // Now 2.46 s; the second sound began at 0.95 s and was due for release at 2.45 s.
        scheduler.advance(0.95);
        QCOMPARE(player.activeSounds(), 0);
    }

    void missingSoundIsSilent()
    {
        ManualScheduler scheduler;
        BurbQuackPlayer player(&scheduler, QStringLiteral("/no/such/kva.wav"));
        player.play(3);
        // With no sound file play() plans nothing at all, unlike the missing module below, where
        // the kwas are still counted.
        QVERIFY(scheduler.requestedDelays().isEmpty());
        scheduler.advance(5);
        QCOMPARE(player.kwasStarted(), 0);
    }

    // Without the sound module the frog is silent; the kwa still counts
    // (the bubble shows), and nothing is left to release.
    void missingModuleIsSilent()
    {
        KwaSound::setModulePaths({QStringLiteral("/no/such/libburblet_kwa.so")});
        ManualScheduler scheduler;
        BurbQuackPlayer player(&scheduler);
        player.play(2);
        // One second covers both kwas, at 0 and at 0.95 s.
        scheduler.advance(1);
        QCOMPARE(player.kwasStarted(), 2);
        QCOMPARE(player.activeSounds(), 0);
        // Put back for the later tests; the same player then sounds again, so an earlier failure
        // does not silence it for good.
        KwaSound::setModulePaths({QStringLiteral(BURB_KWA_MODULE)});
        player.play(1);
        scheduler.advance(0);
        QCOMPARE(player.activeSounds(), 1);
    }

    void shippedSoundExists() { QVERIFY(QFile::exists(QStringLiteral(":/kva.wav"))); }

    void startSaysKwaOnceAndHidesAfterOneAndAHalfSeconds()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QVERIFY(!bubbleUp(s));
        QVERIFY(!s.window->kwaBubble()->isVisible());
        QVERIFY(start(s));
        QCOMPARE(s.window->kwaGeneration(), 1);
        QVERIFY(bubbleUp(s));
        QVERIFY(s.window->kwaBubble()->isVisible());
        QCOMPARE(s.window->kwaBubble()->accessibleName(), QStringLiteral("Ква"));
        // It grows in from 0.82 and fades in.
        QTRY_COMPARE(s.window->kwaBubble()->reveal(), 1.0);
        // The wait above took real time for the animation but left the manual clock at 0, so this
        // is 1.49 s after the kwa.
        s.world.scheduler.advance(1.49);
        QVERIFY(bubbleUp(s));
        s.world.scheduler.advance(0.02);
        QVERIFY(!bubbleUp(s));
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 1);
        // The fade-out ends with the bubble gone.
        QTRY_VERIFY(!s.window->kwaBubble()->isVisible());
    }

    void finishSaysKwaThreeTimesAndHidesAfterThreePointOne()
    {
        WindowFixture s;
        QVERIFY(start(s));
        QVERIFY(s.open()); // created after the start: that kwa is not its event
        QCOMPARE(s.window->kwaGeneration(), 0);
        QVERIFY(!bubbleUp(s));
        QVERIFY(finish(s));
        QCOMPARE(s.window->kwaGeneration(), 1);
        QVERIFY(bubbleUp(s));
        // The third kwa starts at 1.90 s, and the bubble stays until 3.1 s.
        s.world.scheduler.advance(3.09);
        QVERIFY(bubbleUp(s));
        s.world.scheduler.advance(0.02);
        QVERIFY(!bubbleUp(s));
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 3);
    }

    void newerKwaKeepsTheBubble()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QVERIFY(start(s));
        // The second event comes at 1.0 s. The next step leads to 1.6 s, past the first event's
        // limit, and then 0.6 + 2.49 = 3.09 s after the second.
        s.world.scheduler.advance(1.0);
        QVERIFY(finish(s));
        QCOMPARE(s.window->kwaGeneration(), 2);
        // The first event's hiding at 1.5 s is skipped.
        s.world.scheduler.advance(0.6);
        QVERIFY(bubbleUp(s));
        // The second hides it 3.1 s after it came.
        s.world.scheduler.advance(2.49);
        QVERIFY(bubbleUp(s));
        s.world.scheduler.advance(0.02);
        QVERIFY(!bubbleUp(s));
        s.world.scheduler.advance(5);
        // One kwa from the start and three from the finish.
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 4);
    }

    void silentKwaStillShowsTheBubble()
    {
        WindowFixture s;
        BurbWindow::Options options;
        options.soundPath = s.world.tempPath() + QStringLiteral("/missing.wav");
        QVERIFY(s.open(options));
        QVERIFY(start(s));
        QVERIFY(bubbleUp(s));
        s.world.scheduler.advance(1.6);
        QVERIFY(!bubbleUp(s));
        // The player stayed silent, so the bubble does not depend on it.
        QCOMPARE(s.window->quackPlayer()->kwasStarted(), 0);
    }

    void bubbleSitsOverTheIconCorner()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QVERIFY(start(s));
        QWidget *icon = s.window->iconView();
        const QPoint iconTopRight = icon->mapTo(s.window.get(), QPoint(icon->width(), 0));
        KwaBubble *bubble = s.window->kwaBubble();
        // The capsule is given in the bubble's coordinates. Adding the bubble's position turns
        // them into the window's, in which the icon's corner is measured too.
        const QRect capsule = bubble->capsuleRect().translated(bubble->pos());
        // QRect::right() is the last pixel inside, one less than the edge, hence the + 1. The
        // capsule reaches 5 past the icon's right edge and 9 above its top.
        QCOMPARE(capsule.right() + 1, iconTopRight.x() + 5);
        QCOMPARE(capsule.top(), iconTopRight.y() - 9);
        // The header does not move for it.
        QCOMPARE(bubble->parentWidget(), s.window.get());
    }
};

QTEST_MAIN(TestKwa)
#include "tst_kwa.moc"
