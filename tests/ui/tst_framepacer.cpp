#include <QtTest>

#include "ui/FramePacer.h"

using namespace burb;

class TestFramePacer : public QObject {
    Q_OBJECT
private slots:
    void aFloodShowsTwicePerFrame();
    void showNowDropsTheWaitingOne();
};

// A burst of changes shows the first at once and the rest together at the
// frame's end; nothing is lost and nothing shows more often.
void TestFramePacer::aFloodShowsTwicePerFrame()
{
    int shown = 0;
    int value = 0;
    int seen = -1;
    FramePacer pacer(200, [&] {
        ++shown;
        seen = value;
    });
    for (value = 1; value <= 20; ++value)
        pacer.changed();
    --value;
    QCOMPARE(shown, 1);
    QCOMPARE(seen, 1);
    QTRY_COMPARE(shown, 2);
    QCOMPARE(seen, 20);
    QTest::qWait(250);
    QCOMPARE(shown, 2); // nothing more happened, nothing more is shown
}

void TestFramePacer::showNowDropsTheWaitingOne()
{
    int shown = 0;
    FramePacer pacer(200, [&] { ++shown; });
    pacer.changed();
    pacer.changed(); // waits for the frame's end
    pacer.showNow(); // a button's state changed: shown at once, with the waiting change
    QCOMPARE(shown, 2);
    QTest::qWait(300);
    QCOMPARE(shown, 2);
}

QTEST_GUILESS_MAIN(TestFramePacer)
#include "tst_framepacer.moc"
