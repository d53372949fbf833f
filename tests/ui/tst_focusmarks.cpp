#include <QtTest>

#include <QBoxLayout>
#include <QLineEdit>

#include "ui/BurbButton.h"
#include "ui/BurbSymbolButton.h"
#include "ui/BurbTheme.h"

using namespace burb;

namespace {

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A window with a text field first, then `button`; Tab moves to the button.
struct Bench {
    QWidget window;
    QLineEdit field;
    explicit Bench(QWidget *button)
    {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(&field);
        row->addWidget(button);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, BurbTheme::surface());
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }
    bool tabToButton(QWidget *button)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_Tab);
        return button->hasFocus();
    }
};

} // namespace

// Every Tab stop shows where the keyboard is, in a colour that shows there.
class TestFocusMarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { BurbTheme::apply(); }
    void clearButtonShowsARing();
    void greenButtonRingIsNotGreenOnGreen();
};

void TestFocusMarks::clearButtonShowsARing()
{
    auto *clear = new BurbSymbolButton("xmark.circle.fill", BurbTheme::soft(), 16, "Очистить");
    Bench bench(clear);
    const QImage before = clear->grab().toImage();
    QVERIFY(bench.tabToButton(clear));
    const QImage after = clear->grab().toImage();
    // The ring runs just inside the button's edge, outside the symbol.
    const QPoint top(after.width() / 2, 1);
    QVERIFY2(distance(after.pixelColor(top), before.pixelColor(top)) > 60,
        qPrintable(after.pixelColor(top).name() + " vs " + before.pixelColor(top).name()));
    QVERIFY(distance(after.pixelColor(top), BurbTheme::green()) < distance(before.pixelColor(top), BurbTheme::green()));
}

void TestFocusMarks::greenButtonRingIsNotGreenOnGreen()
{
    auto *button = new BurbButton(BurbButton::Kind::green, "Скачать видео", "arrow.down.circle.fill");
    Bench bench(button);
    const QImage before = button->grab().toImage();
    QVERIFY(bench.tabToButton(button));
    const QImage after = button->grab().toImage();
    const QPoint ring(2, after.height() / 2); // on the ring, at the left edge inside the fill
    const QColor fill = before.pixelColor(ring);
    QVERIFY2(distance(fill, BurbTheme::green()) < 60, qPrintable(fill.name()));
    QVERIFY2(distance(after.pixelColor(ring), fill) > 150, qPrintable(after.pixelColor(ring).name()));
}

QTEST_MAIN(TestFocusMarks)
#include "tst_focusmarks.moc"
