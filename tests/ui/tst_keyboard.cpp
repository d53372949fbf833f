#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>

#include "ui/BurbButton.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbSymbolButton.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

// The window shown and holding the keyboard, as a user has it.
bool openActive(WindowFixture &f)
{
    if (!f.open())
        return false;
    f.window->activateWindow();
    return QTest::qWaitForWindowActive(f.window.get());
}

QLineEdit *field(const WindowFixture &f)
{
    return f.window->urlCard()->field();
}

QWidget *focused(const WindowFixture &f)
{
    return f.window->focusWidget();
}

QString nameOf(const QWidget *widget)
{
    return widget ? widget->objectName() : QStringLiteral("(nothing)");
}

} // namespace

// Everything the window offers can be done with the keyboard alone.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { BurbTheme::apply(); }
    void enterInTheLinkFieldDownloads_data();
    void enterInTheLinkFieldDownloads();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void theMainActionIsTheDefaultButton();
    void linkShortcutsSelectTheField_data();
    void linkShortcutsSelectTheField();
    void quitAndCloseShortcuts_data();
    void quitAndCloseShortcuts();
    void shortcutsAreInTooltips();
    void focusFollowsStartStopContinue();
    void deleteRemovesThePickedJob();
    void statusTextIsCopiedWithTheKeyboard();
    void emptyTextIsNoTabStop();
};

void TestKeyboard::enterInTheLinkFieldDownloads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readFirst"); // Enter after the video is shown, or while the link is still read
    QTest::addColumn<bool>("downloads");
    QTest::newRow("video shown") << videoLink << true << true;
    QTest::newRow("link still being read") << videoLink << false << true;
    QTest::newRow("not a link") << QStringLiteral("frog pond") << false << false;
}

void TestKeyboard::enterInTheLinkFieldDownloads()
{
    QFETCH(QString, text);
    QFETCH(bool, readFirst);
    QFETCH(bool, downloads);
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.hold());
    QVERIFY(openActive(f));
    field(f)->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(field(f), text);
    if (readFirst) {
        f.world.scheduler.advance(0.65);
        QVERIFY(waitFor([&] { return f.model->video().has_value(); }));
    }
    QTest::keyClick(field(f), Qt::Key_Return);
    if (!readFirst) {
        QVERIFY(!f.model->isBusy()); // nothing found yet
        f.world.scheduler.advance(0.65);
        QVERIFY(waitFor([&] { return !f.model->analyzing(); }));
    }
    if (downloads) {
        QVERIFY(waitFor([&] { return f.model->isBusy(); }));
        QCOMPARE(f.model->jobs().size(), 1);
        QCOMPARE(f.model->jobs().constFirst().url, videoLink);
    } else {
        QTest::qWait(100);
        QVERIFY(!f.model->isBusy());
        QVERIFY(f.model->jobs().isEmpty());
    }
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Return on the folder button") << "openFolderButton" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on the folder button") << "openFolderButton" << int(Qt::Key_Enter);
    QTest::newRow("Return on the clear button") << "clearButton" << int(Qt::Key_Return);
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    WindowFixture f;
    f.makeModel().setUrl(videoLink);
    QVERIFY(openActive(f));
    QAbstractButton *target = f.button(button.toLatin1());
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    if (button == u"openFolderButton")
        QCOMPARE(f.world.openedFolders, QStringList{f.world.defaultFolder()});
    else
        QCOMPARE(f.model->url(), QString());
}

void TestKeyboard::theMainActionIsTheDefaultButton()
{
    WindowFixture f;
    QVERIFY(f.open());
    auto *download = qobject_cast<QPushButton *>(f.button("downloadButton"));
    QVERIFY(download);
    QVERIFY(download->isDefault());
    QVERIFY(QAccessible::queryAccessibleInterface(download)->state().defaultButton);
    for (const char *other : {"continueButton", "stopButton", "openFolderButton"})
        QVERIFY2(!QAccessible::queryAccessibleInterface(f.button(other))->state().defaultButton, other);
    QVERIFY(f.openJobs());
    QVERIFY(f.sheet()->doneButton()->isDefault());
    QVERIFY(!f.sheet()->removeButton()->isDefault());
}

void TestKeyboard::linkShortcutsSelectTheField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier);
    QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
}

void TestKeyboard::linkShortcutsSelectTheField()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    f.makeModel().setUrl(videoLink);
    QVERIFY(openActive(f));
    QAbstractButton *folder = f.button("openFolderButton");
    folder->setFocus(Qt::TabFocusReason);
    QTest::keyClick(folder, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(field(f)->hasFocus(), qPrintable(nameOf(focused(f))));
    QCOMPARE(field(f)->selectedText(), videoLink);
    // What is typed next replaces the videoLink.
    const QString other = QStringLiteral("https://youtu.be/aaaaaaaaaaa");
    QTest::keyClicks(field(f), other);
    QCOMPARE(f.model->url(), other);
}

void TestKeyboard::quitAndCloseShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fromSheet");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << false;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << false;
    QTest::newRow("Ctrl+Q in the sheet") << int(Qt::Key_Q) << true;
}

void TestKeyboard::quitAndCloseShortcuts()
{
    QFETCH(int, key);
    QFETCH(bool, fromSheet);
    WindowFixture f;
    QVERIFY(openActive(f));
    QSignalSpy closed(f.window.get(), &BurbWindow::closed);
    QWidget *target = field(f);
    if (fromSheet) {
        QVERIFY(f.openJobs());
        f.sheet()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.sheet()));
        target = f.sheet()->doneButton();
    }
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.window->isVisible());
}

void TestKeyboard::shortcutsAreInTooltips()
{
    WindowFixture f;
    QVERIFY(f.open());
    QVERIFY2(field(f)->toolTip().contains(QStringLiteral("Ctrl+L, F6")), qPrintable(field(f)->toolTip()));
    QVERIFY2(f.button("downloadButton")->toolTip().contains(QStringLiteral("Enter")),
        qPrintable(f.button("downloadButton")->toolTip()));
    QVERIFY(f.openJobs());
    QVERIFY2(f.sheet()->removeButton()->toolTip().endsWith(QStringLiteral("(Del)")),
        qPrintable(f.sheet()->removeButton()->toolTip()));
    QVERIFY2(f.sheet()->doneButton()->toolTip().endsWith(QStringLiteral("(Esc)")),
        qPrintable(f.sheet()->doneButton()->toolTip()));
}

// Start, stop, continue with Enter: the keyboard stays on the button that
// undoes the last one, never on the folder button beside them.
void TestKeyboard::focusFollowsStartStopContinue()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.hold());
    QVERIFY(openActive(f));
    QVERIFY(f.analyse());
    QAbstractButton *download = f.button("downloadButton");
    QAbstractButton *resume = f.button("continueButton");
    QAbstractButton *stop = f.button("stopButton");
    download->setFocus(Qt::TabFocusReason);

    QTest::keyClick(download, Qt::Key_Return);
    QVERIFY(f.model->isBusy());
    QVERIFY2(stop->hasFocus(), qPrintable(nameOf(focused(f))));

    QTest::keyClick(stop, Qt::Key_Return);
    QVERIFY(waitFor([&] { return !f.model->isBusy(); }));
    QVERIFY2(resume->hasFocus(), qPrintable(nameOf(focused(f))));

    QTest::keyClick(resume, Qt::Key_Return);
    QVERIFY(f.model->isBusy());
    QVERIFY2(stop->hasFocus(), qPrintable(nameOf(focused(f))));
}

void TestKeyboard::deleteRemovesThePickedJob()
{
    WindowFixture f;
    const DownloadJob a = f.job(QStringLiteral("A"), JobState::paused, 0.2, QStringLiteral("Остановлено."), 1000);
    const DownloadJob b = f.job(QStringLiteral("B"), JobState::paused, 0.3, QStringLiteral("Остановлено."), 2000);
    QVERIFY(f.saveJobs({a, b}));
    QVERIFY(f.open());
    QVERIFY(waitFor([&] { return f.model->jobs().size() == 2; }));
    f.model->setSelectedJobID(a.id);
    QVERIFY(f.openJobs());
    f.sheet()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.sheet()));
    QTest::keyClick(f.sheet()->list(), Qt::Key_Delete);
    QCOMPARE(f.model->jobs().size(), 1);
    QCOMPARE(f.model->jobs().constFirst().id, b.id);
    QVERIFY(f.sheet()->isVisible());
}

void TestKeyboard::statusTextIsCopiedWithTheKeyboard()
{
    WindowFixture f;
    QVERIFY(openActive(f));
    auto *message = f.window->findChild<BurbText *>(QStringLiteral("jobMessage"));
    QVERIFY(message);
    QCOMPARE(message->focusPolicy(), Qt::StrongFocus);
    // Reached with Tab from the videoLink field.
    field(f)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40 && !message->hasFocus(); ++i)
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
    QVERIFY2(message->hasFocus(), qPrintable(nameOf(focused(f))));
    QTest::keyClick(message, Qt::Key_Home);
    QTest::keyClick(message, Qt::Key_End, Qt::ShiftModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(message, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Пока ничего не скачивается"));
}

void TestKeyboard::emptyTextIsNoTabStop()
{
    BurbText text(BurbTheme::font(12), Qt::white);
    text.setSelectable(true);
    text.setFullText(QString());
    QCOMPARE(text.focusPolicy(), Qt::NoFocus);
    text.setFullText(QStringLiteral("Причина: нет места на диске"));
    QCOMPARE(text.focusPolicy(), Qt::StrongFocus);
    text.setFullText(QString());
    QCOMPARE(text.focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
