#include <QAbstractButton>
#include <QTest>

#include "ui/BurbQtTranslations.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"
#include "Files.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

namespace {

const QString listID = QStringLiteral("PLfrogs0123456789");

QString shown(const WindowFixture &s, const char *name)
{
    auto *text = s.window->findChild<BurbText *>(QString::fromLatin1(name));
    return text ? text->fullText() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

bool visible(const WindowFixture &s, const char *name)
{
    auto *widget = s.window->findChild<QWidget *>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(s.window.get());
}

// The stand-in lists `ids` for a flat listing and answers a video's analysis
// and downloads as the fixture's files say.
bool answerList(WindowFixture &s, const QStringList &ids)
{
    const QString json = burbtest::flatListJson(listID, QStringLiteral("Лягушки мира"), ids);
    if (!burbtest::writeFile(s.world.tools.home() + "/list.json", json.toUtf8()))
        return false;
    s.world.tools.setScenario("if [ -n \"$listing\" ]; then cat \"$base/list.json\"; echo; exit 0; fi\n"
        + burbtest::FakeTools::answeringScenario());
    return true;
}

} // namespace

class TestListCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        BurbTheme::apply();
        QVERIFY(installTranslations(this, UiLanguage::russian)); // as the app does: Russian plural forms
    }
    void aListPageIsQueuedWithOneClick();
    void aVideoInAListOffersTheWholeList();
};

void TestListCard::aListPageIsQueuedWithOneClick()
{
    WindowFixture s;
    QVERIFY(s.saveJobs({s.jobOf("frog0000002", "Уже скачана", JobState::finished, 1.0, "Готово")}));
    QVERIFY(answerList(s, {"frog0000001", "frog0000002", "frog0000003"}));
    QVERIFY(s.hold());
    QVERIFY(s.open());
    QVERIFY(!visible(s, "listRow"));
    QVERIFY(s.analyse("https://www.youtube.com/playlist?list=" + listID));
    QTRY_COMPARE(s.model->playlistState().kind, PlaylistState::Kind::found);
    QCOMPARE(shown(s, "videoTitle"), QStringLiteral("Лягушки мира"));
    QCOMPARE(shown(s, "videoChannel"), QStringLiteral("Квак"));
    QCOMPARE(shown(s, "listLine"), QStringLiteral("В списке 3 ролика"));
    QVERIFY(!visible(s, "listChoice"));
    QVERIFY(!s.button("downloadButton")->isEnabled());
    QAbstractButton *queueAll = s.button("queueListButton");
    QVERIFY(queueAll && queueAll->isVisibleTo(s.window.get()));
    QVERIFY(queueAll->isEnabled());
    QCOMPARE(queueAll->text(), QStringLiteral("Добавить все в очередь"));

    QTest::mouseClick(queueAll, Qt::LeftButton);
    QCOMPARE(shown(s, "listLine"), QStringLiteral("В очередь добавлено 2 ролика"));
    // Nothing ran, so the first starts at once and the other waits behind it.
    QTRY_VERIFY(s.model->isBusy());
    QCOMPARE(s.model->queue().size(), 1);
    QCOMPARE(s.world.saved()->queue, s.model->queue());

    QTest::mouseClick(queueAll, Qt::LeftButton);
    QCOMPARE(shown(s, "listLine"), QStringLiteral("Всё из списка уже скачано в эту папку или ждёт в очереди"));
    QCOMPARE(s.model->queue().size(), 1);
}

void TestListCard::aVideoInAListOffersTheWholeList()
{
    WindowFixture s;
    QVERIFY(answerList(s, {"frog0000001", "frog0000002"}));
    QVERIFY(s.setVideo(burbtest::videoJson("dQw4w9WgXcQ", "Одна лягушка")));
    QVERIFY(s.open());
    QVERIFY(s.analyse("https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=" + listID));
    QTRY_VERIFY(s.model->video());
    QVERIFY(visible(s, "listChoice"));
    QAbstractButton *only = s.button("onlyThisVideo");
    QAbstractButton *whole = s.button("wholeList");
    QVERIFY(only && whole);
    QVERIFY(only->isChecked());
    QVERIFY(!whole->isChecked());
    QCOMPARE(shown(s, "videoTitle"), QStringLiteral("Одна лягушка"));
    QVERIFY(!visible(s, "listRow"));
    QVERIFY(s.button("downloadButton")->isEnabled());

    QTest::mouseClick(whole, Qt::LeftButton);
    QVERIFY(whole->isChecked());
    QVERIFY(!only->isChecked());
    QVERIFY(visible(s, "listRow"));
    QVERIFY(!s.button("downloadButton")->isEnabled());
    QTRY_COMPARE(shown(s, "listLine"), QStringLiteral("В списке 2 ролика"));
    QCOMPARE(shown(s, "videoTitle"), QStringLiteral("Лягушки мира"));

    // A second click on the choice made keeps it.
    QTest::mouseClick(whole, Qt::LeftButton);
    QVERIFY(whole->isChecked());

    QTest::mouseClick(only, Qt::LeftButton);
    QVERIFY(only->isChecked());
    QVERIFY(!whole->isChecked());
    QVERIFY(!visible(s, "listRow"));
    QCOMPARE(shown(s, "videoTitle"), QStringLiteral("Одна лягушка"));
    QVERIFY(s.button("downloadButton")->isEnabled());
}

QTEST_MAIN(TestListCard)
#include "tst_listcard.moc"
