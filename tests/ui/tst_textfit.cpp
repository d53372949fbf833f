#include <QtTest>

#include <QFontMetrics>

#include "ui/BurbText.h"
#include "ui/BurbTheme.h"

using namespace burb;

// A label in a box of fixed height shows only lines that fit in it, and a
// text cut short ends with «…», whatever its font, width or text.
class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { BurbTheme::apply(); }
    void linesFitTheBox_data();
    void linesFitTheBox();
    void boxFollowsALaterFont();
};

void TestTextFit::linesFitTheBox_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    const QString failure = QStringLiteral(
        "Сбой (код 1). Новая попытка через 20 с. Попыток без ограничений. Причина: [youtube] dQw4w9WgXcQ: "
        "Something unexpected happened while reading the player response, and the format list is empty");
    // The box was drawn for two lines of 12 px; other fonts have taller lines.
    QTest::newRow("12 px, narrow") << 12 << 300 << failure << true;
    QTest::newRow("12 px, wider") << 12 << 560 << failure << true;
    QTest::newRow("16 px") << 16 << 600 << failure << true;
    QTest::newRow("22 px") << 22 << 600 << failure << true;
    QTest::newRow("one word longer than the line") << 12 << 200 << QString(400, QLatin1Char('x')) << true;
    QTest::newRow("the text's own line breaks") << 12 << 600
                                                << QStringLiteral("первая строка\nвторая строка\nтретья строка")
                                                << false;
    QTest::newRow("short") << 16 << 600 << QStringLiteral("Остановлено. Частичные файлы сохранены.") << false;
}

void TestTextFit::linesFitTheBox()
{
    QFETCH(int, pixels);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    const QFont font = BurbTheme::mono(pixels);
    BurbText label(font, Qt::white, 2);
    label.setBoxHeight(30);
    label.resize(width, label.height());
    label.setFullText(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const QFontMetrics fm(font);
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() <= 2, qPrintable(label.text()));
    QVERIFY(label.height() >= 30);
    // Every line shown is whole: it fits the box's height and its width.
    QVERIFY2(int(lines.size()) * fm.lineSpacing() - fm.leading() <= label.contentsRect().height(),
        qPrintable(QStringLiteral("%1 lines of %2 in %3").arg(lines.size()).arg(fm.lineSpacing()).arg(label.height())));
    for (const QString &line : lines)
        QVERIFY2(fm.horizontalAdvance(line) <= label.contentsRect().width(), qPrintable(line));
    // It starts where the text starts, and says so when it stops short
    // (a line may break inside a word, so spaces are not compared).
    QString shown = lines.join(QString());
    QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
    if (cut)
        shown.chop(1);
    QString whole = text;
    whole.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(whole.startsWith(shown.remove(QRegularExpression(QStringLiteral("\\s")))), qPrintable(label.text()));
    QCOMPARE(label.accessibleName(), text);
}

// The window's font may come after the box: the box grows with it.
void TestTextFit::boxFollowsALaterFont()
{
    BurbText label(BurbTheme::mono(12), Qt::white, 2);
    label.setBoxHeight(30);
    label.resize(300, label.height());
    label.setFullText(QString(QStringLiteral("слово ")).repeated(60));
    const int before = label.height();
    label.setFont(BurbTheme::mono(20));
    const QFontMetrics fm(label.font());
    QVERIFY(label.height() > before);
    QCOMPARE(label.height(), std::max(30, 2 * fm.lineSpacing() - fm.leading()));
    QCOMPARE(label.text().count(QLatin1Char('\n')), 1);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
