#include <QtTest>

#include <QBoxLayout>
#include <QLineEdit>

#include "ui/BurbButton.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbProgressCard.h"
#include "ui/BurbUrlCard.h"
#include "ui/BurbSymbolButton.h"
#include "ui/BurbTheme.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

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
    void linkFieldShowsARing();
    void doneButtonShowsARing();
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

// The field draws no frame: its row shows the ring while it has the keyboard.
void TestFocusMarks::linkFieldShowsARing()
{
    WindowFixture f;
    QVERIFY(f.open());
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QWidget *row = f.window->findChild<QWidget *>(QStringLiteral("linkRow"));
    QVERIFY(row);
    f.window->progressCard()->setFocus(); // somewhere else first
    f.window->findChild<QWidget *>(QStringLiteral("openFolderButton"))->setFocus(Qt::TabFocusReason);
    const QImage before = row->grab().toImage();
    QTest::keyClick(f.window.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(f.window->urlCard()->field()->hasFocus());
    const QImage after = row->grab().toImage();
    const QPoint top(after.width() / 2, 1);
    QVERIFY2(distance(after.pixelColor(top), before.pixelColor(top)) > 60,
        qPrintable(after.pixelColor(top).name() + " vs " + before.pixelColor(top).name()));
    QVERIFY(distance(after.pixelColor(top), BurbTheme::green()) < distance(before.pixelColor(top), BurbTheme::green()));
}

// The sheet opened from the keyboard: «Готово», where the keyboard lands,
// shows it.
void TestFocusMarks::doneButtonShowsARing()
{
    WindowFixture f;
    QVERIFY(f.open());
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QWidget *all = f.window->jobsStrip()->allJobsButton();
    f.window->urlCard()->field()->setFocus();
    for (int i = 0; i < 40 && !all->hasFocus(); ++i)
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
    QVERIFY(all->hasFocus());
    QTest::keyClick(all, Qt::Key_Space);
    QVERIFY(f.window->showingJobs());
    BurbJobsSheet *sheet = f.sheet();
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    BurbButton *done = sheet->doneButton();
    QTRY_VERIFY(done->hasFocus());
    // The same button drawn without the keyboard's mark.
    BurbButton plain(BurbButton::Kind::outline, done->text());
    plain.resize(done->size());
    const QImage before = plain.grab().toImage();
    const QImage after = done->grab().toImage();
    const QPoint ring(2, after.height() / 2); // on the ring, at the left edge inside the border
    QVERIFY2(distance(after.pixelColor(ring), BurbTheme::green()) + 40 < distance(before.pixelColor(ring), BurbTheme::green()),
        qPrintable(after.pixelColor(ring).name() + " vs " + before.pixelColor(ring).name()));
}

QTEST_MAIN(TestFocusMarks)
#include "tst_focusmarks.moc"
