#include <QtTest>

#include "controller/Scheduler.h"

using namespace burb;

class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    // A pause never ends before its time, long ones included (Qt's coarse
    // timers may fire 5 % early); how late it may end is for the machine.
    void aPauseNeverEndsEarly_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("short") << 0.05;
        QTest::newRow("long enough for a coarse timer") << 2.5;
    }
    void aPauseNeverEndsEarly()
    {
        QFETCH(double, seconds);
        RealScheduler scheduler;
        QObject context;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfterMs = -1;
        const auto task = scheduler.schedule(seconds, &context, [&] { ranAfterMs = clock.elapsed(); });
        QTRY_VERIFY_WITH_TIMEOUT(ranAfterMs >= 0, 30000);
        QVERIFY2(ranAfterMs >= qint64(seconds * 1000), qPrintable(QString::number(ranAfterMs)));
    }

    void aCancelledPauseNeverRuns()
    {
        RealScheduler scheduler;
        QObject context;
        bool ran = false;
        const auto task = scheduler.schedule(0.05, &context, [&] { ran = true; });
        task->cancel();
        QTest::qWait(200);
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
