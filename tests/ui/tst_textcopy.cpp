#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>

#include "ui/BurbText.h"
#include "ui/BurbTheme.h"

using namespace burb;

// Copying from a shortened, wrapped label gives the words as they are, not
// the lines and the ellipsis drawn on screen.
class TestTextCopy : public QObject {
    Q_OBJECT
private slots:
    void copy_data();
    void copy();
};

void TestTextCopy::copy_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("all"); // select the whole shown text, or one word of the first line
    QTest::addColumn<QString>("copied");
    const QString title = "Лягушки поют хором на болоте в полнолуние и не дают спать всему посёлку до утра";
    const QString message
        = "ERROR: unable to download video data: HTTP Error 403: Forbidden, and then a very long tail "
          "that does not fit in the label at all";
    QTest::newRow("two-line title") << 2 << title << true << title;
    QTest::newRow("elided message") << 1 << message << true << message;
    QTest::newRow("a word of it") << 2 << title << false << "Лягушки";
}

void TestTextCopy::copy()
{
    QFETCH(int, lines);
    QFETCH(QString, text);
    QFETCH(bool, all);
    QFETCH(QString, copied);
    BurbText label(BurbTheme::font(13), Qt::white, lines);
    label.setSelectable(true);
    label.resize(220, 60);
    label.setFullText(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QString shown = label.text();
    QVERIFY2(shown != text, qPrintable(shown)); // laid out differently, or the test shows nothing
    label.setSelection(0, all ? int(shown.size()) : int(copied.size()));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&label, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

QTEST_MAIN(TestTextCopy)
#include "tst_textcopy.moc"
