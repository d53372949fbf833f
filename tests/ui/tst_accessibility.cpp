#include <QtTest>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QLineEdit>

#include "ui/NoticeText.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

// What an assistive tool does to the link field counts as the user's edit.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void valueSetByAssistiveToolIsAnalysed();
    void initialValueIsNotAnalysedAgain();
};

void TestAccessibility::valueSetByAssistiveToolIsAnalysed()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.open());
    auto *field = f.window->findChild<QLineEdit *>("urlField");
    QVERIFY(field);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible);
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(0, "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    QCOMPARE(f.model->url(), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    QCOMPARE(NoticeText::of(f.model->analysis()), QStringLiteral("Подготовка анализа…"));
    f.world.scheduler.advance(0.65);
    QVERIFY(waitFor([&] { return f.model->video().has_value(); }));
}

void TestAccessibility::initialValueIsNotAnalysedAgain()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    f.makeModel().setUrl("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    QVERIFY(f.open());
    QCOMPARE(f.window->findChild<QLineEdit *>("urlField")->text(), f.model->url());
    QCOMPARE(NoticeText::of(f.model->analysis()), QStringLiteral("Вставь ссылку на YouTube — сведения появятся автоматически."));
    QCOMPARE(f.world.scheduler.pendingCount(), 0);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
