#include <QtTest>

#include <QLineEdit>
#include <QMenu>

#include "ui/BurbQtTranslations.h"

using namespace burb;

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void textFieldMenuSpeaksRussian();
};

void TestQtTranslations::textFieldMenuSpeaksRussian()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // whatever the system says
    QVERIFY(installQtTranslations(qApp));
    QLineEdit field;
    field.setText("frog");
    field.selectAll();
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text().remove('&').section('\t', 0, 0); // without the shortcut
    QVERIFY2(texts.contains("Копировать"), qPrintable(texts.join(" | ")));
    QVERIFY2(!texts.contains("Copy"), qPrintable(texts.join(" | ")));
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
