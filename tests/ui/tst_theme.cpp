#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "ui/BurbButton.h"
#include "ui/BurbTheme.h"

using namespace burb;

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void percent_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "0%";
        QTest::newRow("below a half") << 0.004 << "0%";
        QTest::newRow("0.005 is just above a half") << 0.005 << "1%";
        // 0.125 is exact in binary, so times 100 it is a true tie at 12.5; rounding half to even
        // would give 12 here.
        QTest::newRow("0.125 is an exact half, away from zero") << 0.125 << "13%";
        QTest::newRow("0.455") << 0.455 << "46%";
        QTest::newRow("0.453") << 0.453 << "45%";
        QTest::newRow("all") << 1.0 << "100%";
        QTest::newRow("not a number") << std::nan("") << "0%";
    }
    void percent()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(BurbTheme::percentText(progress), text);
    }

    void hugeProgressDoesNotOverflow()
    {
        // Casting a double too large for the integer type is undefined in C++, so only the sign is
        // asked for at 1e300. Infinity gives 0, as not-a-number does in the table above.
        QVERIFY(BurbTheme::percent(1e300) > 0);
        QVERIFY(BurbTheme::percent(-1e300) < 0);
        QCOMPARE(BurbTheme::percent(std::numeric_limits<double>::infinity()), 0);
    }

    void duration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text"); // empty: no length line
        QTest::newRow("59.9 cut toward zero") << 59.9 << "0:59";
        QTest::newRow("61") << 61.0 << "1:01";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        // One hour is 3600, two minutes 120 and three seconds 3; minutes gain a leading zero once
        // hours are shown.
        QTest::newRow("3723") << 3723.0 << "1:02:03";
        // Above zero but below one second still has a text; exactly zero has none.
        QTest::newRow("half a second") << 0.5 << "0:00";
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("negative") << -5.0 << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        QTest::newRow("too large to count") << 1e30 << "";
    }
    void duration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        const auto shown = BurbTheme::durationText(seconds);
        QCOMPARE(shown.value_or(QString()), text);
        // value_or() makes a missing text and an empty one look alike; this line tells them apart.
        QCOMPARE(shown.has_value(), !text.isEmpty());
    }

    void noDurationNoLine() { QVERIFY(!BurbTheme::durationText(std::nullopt)); }

    // Every symbol the window names has its own artwork and is drawn in the
    // colour asked for.
    void symbols_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"link", "play.rectangle.fill", "xmark.circle.fill", "checkmark.circle.fill",
                 "info.circle", "film.stack", "play.rectangle", "folder", "externaldrive.fill",
                 "arrow.down.to.line.compact", "arrow.down.circle.fill", "arrow.clockwise", "stop.fill", "folder.fill",
                 "list.bullet.rectangle", "arrow.down.circle", "arrow.clockwise.circle", "pause.circle"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void symbols()
    {
        QFETCH(QString, name);
        QVERIFY2(BurbTheme::hasSymbol(name), qPrintable(name));
        const QColor tint = BurbTheme::green();
        const QImage image = BurbTheme::symbol(name, tint, 24).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Edge pixels are partly transparent and their stored colour may be rounded, so
                // only solid ones are compared.
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.rgb(), tint.rgb());
                }
            }
        }
        // Without this floor a blank image would pass, as the loop would compare nothing.
        QVERIFY2(opaque > 20, "the symbol draws almost nothing");
    }

    void filledSymbolsHaveCutOuts()
    {
        // The mark inside a filled circle is a hole, so it shows the
        // background rather than the tint.
        const QImage image = BurbTheme::symbol(QStringLiteral("checkmark.circle.fill"), Qt::white, 48).toImage();
        QCOMPARE(image.pixelColor(6, 24).alpha(), 255); // the ring, left of the mark
        QCOMPARE(image.pixelColor(24, 6).alpha(), 255); // top of the ring
        // The limit is 60 and not 0, which leaves room for soft edges around the tick.
        QVERIFY(image.pixelColor(21, 30).alpha() < 60); // inside the tick
    }

    void buttonsExposeTheirTitles()
    {
        BurbButton outline(BurbButton::Kind::outline, QStringLiteral("Продолжить"), QStringLiteral("arrow.clockwise"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&outline)->text(QAccessible::Name), QStringLiteral("Продолжить"));
        QCOMPARE(outline.sizeHint().height(), 35);

        BurbButton iconOnly(BurbButton::Kind::outline, QString(), QStringLiteral("folder.fill"));
        iconOnly.setToolTipText(QStringLiteral("Открыть папку"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&iconOnly)->text(QAccessible::Name), QStringLiteral("Открыть папку"));
        QVERIFY(iconOnly.sizeHint().width() < outline.sizeHint().width());
    }

    void pressedButtonsDim()
    {
        BurbButton outline(BurbButton::Kind::outline, QStringLiteral("Готово"));
        BurbButton green(BurbButton::Kind::green, QStringLiteral("Скачать видео"));
        outline.resize(outline.sizeHint());
        green.resize(green.sizeHint());
        // Row 17 is the middle of the 35-pixel height that sizeHint() gives.
        const QPoint inside(6, 17); // fill, left of the label
        const QColor greenUp = green.grab().toImage().pixelColor(inside);
        QVERIFY(burbtestNear(greenUp, BurbTheme::green()));
        // The raised colour has to be grabbed before this, since the expected pressed colour is
        // mixed from it.
        outline.setDown(true);
        green.setDown(true);
        QCOMPARE(outline.labelColour(), BurbTheme::green());
        QCOMPARE(green.labelColour(), BurbTheme::greenButtonText());
        const QColor greenDown = green.grab().toImage().pixelColor(inside);
        // Drawn at 75 % over the window colour.
        const QColor window = green.palette().color(QPalette::Window);
        // t is the weight of the first colour: 200 over 100 at 0.75 gives 150 + 25 = 175.
        const auto mix = [](int a, int b, double t) { return int(std::lround(a * t + b * (1 - t))); };
        QVERIFY2(burbtestNear(greenDown,
                     QColor(mix(greenUp.red(), window.red(), 0.75), mix(greenUp.green(), window.green(), 0.75),
                         mix(greenUp.blue(), window.blue(), 0.75))),
            qPrintable(greenDown.name()));
    }

private:
    static bool burbtestNear(const QColor &a, const QColor &b)
    {
        // A difference of 4 out of 255 per channel is let through, which covers rounding in the
        // drawing.
        return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4
            && std::abs(a.blue() - b.blue()) <= 4;
    }

private slots:
    void initTestCase() { BurbTheme::apply(); }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
