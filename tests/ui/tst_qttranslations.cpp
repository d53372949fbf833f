/*
 * Checks that Qt's own texts, here the context menu of a text field, follow the language chosen in
 * the application and not the default locale. Each row names the word that must appear and its
 * counterpart in the other language, which must not.
 */
#include <QtTest>

#include <QLineEdit>
#include <QMenu>

#include "ui/BurbQtTranslations.h"

using namespace burb;

// Lets the enum travel through the test table as a column.
Q_DECLARE_METATYPE(burb::UiLanguage)

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void textFieldMenuSpeaksTheChosenLanguage_data();
    void textFieldMenuSpeaksTheChosenLanguage();
};

void TestQtTranslations::textFieldMenuSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("notCopy");
    QTest::newRow("Russian") << UiLanguage::russian << "Копировать"
                             << "Copy";
    QTest::newRow("English") << UiLanguage::english << "Copy"
                             << "Копировать";
}

void TestQtTranslations::textFieldMenuSpeaksTheChosenLanguage()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, copy);
    QFETCH(QString, notCopy);
    // Whatever the system says, Qt's texts follow the chosen language.
    QLocale::setDefault(QLocale(language == UiLanguage::russian ? QLocale::English : QLocale::Russian));
    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), language));
    QLineEdit field;
    field.setText("frog");
    field.selectAll();
    // The texts are translated when the menu is built, so the translations must be installed
    // before. The caller owns the menu.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    // A text such as "&Copy\tCtrl+C" becomes "Copy".
    for (QAction *action : menu->actions())
        texts << action->text().remove('&').section('\t', 0, 0); // without the shortcut
    QVERIFY2(texts.contains(copy), qPrintable(texts.join(" | ")));
    QVERIFY2(!texts.contains(notCopy), qPrintable(texts.join(" | ")));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
