#include <QAccessible>
#include <QTest>

#include <cmath>

#include "ui/BurbQtTranslations.h"
#include "ui/BurbTheme.h"
#include "ui/LiquidGauge.h"
#include "Pixels.h"

using namespace burb;
using burbtest::near;

namespace {
constexpr int W = 400;
constexpr int H = 43;

QColor lerp(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
// The empty container's colour at a height, from its three gradient stops.
QColor containerAt(double y)
{
    const QColor top = QColor::fromRgbF(0.10f, 0.32f, 0.15f), mid = QColor::fromRgbF(0.14f, 0.42f, 0.19f),
                 bottom = QColor::fromRgbF(0.09f, 0.28f, 0.14f);
    const double p = (y + 0.5) / H;
    return p < 0.5 ? lerp(top, mid, p / 0.5) : lerp(mid, bottom, (p - 0.5) / 0.5);
}
QColor liquidAt(double y)
{
    const QColor top = QColor::fromRgbF(0.24f, 0.62f, 0.16f), mid = BurbTheme::green(),
                 bottom = QColor::fromRgbF(0.31f, 0.75f, 0.22f);
    const double p = (y + 0.5) / H;
    return p < 0.5 ? lerp(top, mid, p / 0.5) : lerp(mid, bottom, (p - 0.5) / 0.5);
}

// True when no bubble (with its outline) comes within 2 points of (x, y).
bool clearOfBubbles(double x, double y, double t)
{
    for (int k = 0; k < LiquidGauge::bubbleCount; ++k) {
        const auto b = LiquidGauge::bubble(k, W, H, t);
        if (std::hypot(b.centre.x() - x, b.centre.y() - y) < b.radius + 3)
            return false;
    }
    return true;
}

// No bubble near the last 20 points of a row.
bool rowClear(int y, double t)
{
    for (int x = W - 20; x <= W; x += 2)
        if (!clearOfBubbles(x, y, t))
            return false;
    return true;
}

QImage draw(double progress, double t)
{
    LiquidGauge gauge;
    gauge.resize(W, H);
    gauge.setClock([t] { return t; });
    gauge.setProgress(progress);
    return gauge.grab().toImage();
}
} // namespace

class TestGauge : public QObject {
    Q_OBJECT
private slots:
    // As the app does: Russian with its plural forms.
    void initTestCase() { QVERIFY(installTranslations(this, UiLanguage::russian)); }

    void bubblePlaces()
    {
        // Worked by hand from the drawing rule: bubble 0 starts at the left
        // wrap point in the top lane; bubble 1 at the golden-ratio share of
        // the span, in the middle lane, lifted by its bob.
        const auto b0 = LiquidGauge::bubble(0, W, H, 0);
        QCOMPARE(b0.centre.x(), -16.0);
        QVERIFY(qFuzzyCompare(b0.centre.y(), 0.29 * H));
        QCOMPARE(b0.radius, 4.6);
        const auto b1 = LiquidGauge::bubble(1, W, H, 0);
        QVERIFY(std::abs(b1.centre.x() - (0.61803398875 * 432 - 16)) < 1e-9);
        QVERIFY(std::abs(b1.centre.y() - (0.50 * H + 2.2 * std::sin(1.9))) < 1e-9);
        QCOMPARE(b1.radius, 5.35);
        // One second later bubble 1 has moved 23.2 to the right.
        QVERIFY(std::abs(LiquidGauge::bubble(1, W, H, 1).centre.x() - b1.centre.x() - 23.2) < 1e-9);
        // Bubble 3 in the bottom lane has the largest radius.
        QCOMPARE(LiquidGauge::bubble(3, W, H, 0).radius, 6.85);
    }

    void narrowGaugeWrapsInItsSpan()
    {
        for (double t : {0.0, 0.7, 3.3, 12.9, 1000.25}) {
            for (int k = 0; k < LiquidGauge::bubbleCount; ++k) {
                const double x = LiquidGauge::bubble(k, 0.5, H, t).centre.x();
                QVERIFY2(x >= -16 && x < 16, qPrintable(QString::number(x)));
            }
        }
    }

    void bubblesAreDrawnWhite()
    {
        const QImage image = draw(0.3, 0);
        const auto b1 = LiquidGauge::bubble(1, W, H, 0);
        const QColor centre = image.pixelColor(b1.centre.toPoint());
        QVERIFY2(centre.red() > 235 && centre.green() > 235 && centre.blue() > 235, qPrintable(centre.name()));
        // The outline is light blue.
        const QColor ring
            = image.pixelColor(QPoint(int(std::lround(b1.centre.x() + b1.radius)), int(std::lround(b1.centre.y()))));
        QVERIFY2(ring.blue() > ring.red() + 60, qPrintable(ring.name()));
    }

    void fill_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("liquidEnd"); // where the liquid ends
        QTest::newRow("empty") << 0.0 << 0.0;
        QTest::newRow("negative draws like empty") << -0.3 << 0.0;
        QTest::newRow("half") << 0.5 << 200.0;
        QTest::newRow("full") << 1.0 << 400.0;
        QTest::newRow("more than full") << 1.7 << 400.0;
    }
    void fill()
    {
        QFETCH(double, progress);
        QFETCH(double, liquidEnd);
        const double t = 2.0;
        const QImage image = draw(progress, t);
        int checked = 0;
        for (int x = 14; x < W - 14; x += 9) {
            for (int y : {5, 12, 21, 30, 37}) {
                if (std::abs(x - liquidEnd) < 6 || !clearOfBubbles(x, y, t))
                    continue;
                const QColor expected = x < liquidEnd ? liquidAt(y) : containerAt(y);
                QVERIFY2(near(image.pixelColor(x, y), expected, 8),
                    qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(image.pixelColor(x, y).name(), expected.name())));
                ++checked;
            }
        }
        QVERIFY(checked > 80);
    }

    // Where along a row the liquid stops (the first pixel that is not liquid).
    static int edgeOf(const QImage &image, int y)
    {
        for (int x = W - 20; x < W; ++x)
            if (!near(image.pixelColor(x, y), liquidAt(y), 30))
                return x;
        return W;
    }

    void edgeNearTheEndIsStraight()
    {
        // The liquid ends 4 points before the end: less than 5, so straight.
        for (double t : {0.0, 0.4, 1.1, 2.5}) {
            const QImage image = draw((W - 4.0) / W, t);
            for (int y = 12; y < H - 12; ++y) {
                if (!rowClear(y, t))
                    continue;
                QCOMPARE(edgeOf(image, y), W - 4);
            }
        }
    }

    void edgeWithRoomIsWavy()
    {
        // 6 points of room (one more than the limit): the edge ripples, so it
        // stands at different places on different rows.
        bool found = false;
        for (double t = 0; t < 3 && !found; t += 0.25) {
            const QImage image = draw((W - 6.0) / W, t);
            int lowest = W, highest = 0, rows = 0;
            for (int y = 12; y < H - 12; ++y) {
                if (!rowClear(y, t))
                    continue;
                const int edge = edgeOf(image, y);
                QVERIFY2(std::abs(edge - (W - 6)) <= 3, qPrintable(QString::number(edge)));
                lowest = std::min(lowest, edge);
                highest = std::max(highest, edge);
                ++rows;
            }
            found = rows > 5 && highest - lowest >= 3;
        }
        QVERIFY(found);
    }

    // Assistive tools read the gauge as a progress bar of whole percents,
    // rounded as the percentage beside it, and hear the figure in words.
    void accessibleValue_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("0.456") << 0.456 << 46 << "46 процентов";
        QTest::newRow("0.54") << 0.54 << 54 << "54 процента";
        QTest::newRow("0.41") << 0.41 << 41 << "41 процент";
        QTest::newRow("0.125, half away from zero") << 0.125 << 13 << "13 процентов";
        QTest::newRow("nothing") << 0.0 << 0 << "0 процентов";
        QTest::newRow("above the end") << 1.7 << 100 << "100 процентов";
        QTest::newRow("below the start") << -0.2 << 0 << "0 процентов";
    }
    void accessibleValue()
    {
        QFETCH(double, progress);
        QFETCH(int, value);
        QFETCH(QString, spoken);
        LiquidGauge gauge;
        gauge.setProgress(0.9);
        gauge.setProgress(progress);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&gauge);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface *values = accessible->valueInterface();
        QVERIFY(values);
        QCOMPARE(values->currentValue().toInt(), value);
        QCOMPARE(values->minimumValue().toInt(), 0);
        QCOMPARE(values->maximumValue().toInt(), 100);
        QCOMPARE(accessible->text(QAccessible::Description), spoken);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Загружено"));
    }

    void animatesOnlyWhileVisible()
    {
        LiquidGauge gauge;
        gauge.resize(W, H);
        QVERIFY(!gauge.isAnimating());
        gauge.show();
        QVERIFY(gauge.isAnimating());
        gauge.hide();
        QVERIFY(!gauge.isAnimating());
    }

    void restsWhileItsWindowIsMinimised()
    {
        QWidget window;
        window.resize(W + 20, H + 20);
        auto *gauge = new LiquidGauge(&window);
        gauge->resize(W, H);
        window.show();
        QVERIFY(gauge->isAnimating());
        window.showMinimized();
        QVERIFY(!gauge->isAnimating());
        window.showNormal();
        QVERIFY(gauge->isAnimating());
    }

    void fullRateOnlyWhileBusy()
    {
        LiquidGauge gauge;
        gauge.resize(W, H);
        gauge.show();
        QCOMPARE(gauge.frameInterval(), LiquidGauge::calmFrameMs);
        gauge.setBusy(true);
        QCOMPARE(gauge.frameInterval(), LiquidGauge::busyFrameMs);
        QVERIFY(gauge.isAnimating());
        // Hidden and shown again, it keeps the rate it was given.
        gauge.hide();
        gauge.setBusy(false);
        QVERIFY(!gauge.isAnimating());
        gauge.show();
        QCOMPARE(gauge.frameInterval(), LiquidGauge::calmFrameMs);
        QVERIFY(gauge.isAnimating());
    }

    void movesWithTime()
    {
        // Two frames 0.5 s apart differ: the bubbles drift and the edge ripples.
        QVERIFY(draw(0.5, 10.0) != draw(0.5, 10.5));
        QCOMPARE(draw(0.5, 10.0), draw(0.5, 10.0));
    }
};

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
