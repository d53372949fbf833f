#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "ui/BurbButton.h"
#include "ui/BurbJobDelegate.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbUrlCard.h"
#include "ui/NoticeText.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

namespace {

QString linkOf(const QString &id)
{
    return QStringLiteral("https://youtu.be/") + id;
}

// The window shown and holding the keyboard, with a held download of the
// default video running.
bool openRunning(WindowFixture &f)
{
    if (!f.setVideo() || !f.hold() || !f.open())
        return false;
    f.window->activateWindow();
    return QTest::qWaitForWindowActive(f.window.get()) && f.startDownload();
}

// Finds video `id` (titled `title`) while the download runs and presses the main button.
bool lineUp(WindowFixture &f, const QString &id, const QString &title)
{
    if (!f.setVideo(videoJson(id, title)) || !f.analyse(linkOf(id)) || !f.model->canQueue())
        return false;
    QTest::mouseClick(f.button("downloadButton"), Qt::LeftButton);
    return f.model->queue().size() > 0 && !f.model->canQueue();
}

std::optional<QUuid> jobOf(const WindowFixture &f, const QString &videoID)
{
    for (const DownloadJob &job : f.model->jobs())
        if (job.videoID == videoID)
            return job.id;
    return std::nullopt;
}

QStringList titles(const WindowFixture &f)
{
    QStringList result;
    const QAbstractItemModel *rows = f.sheet()->list()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        result << rows->index(row, 0).data(BurbJobsModel::TitleRole).toString();
    return result;
}

QList<int> places(const WindowFixture &f)
{
    QList<int> result;
    const QAbstractItemModel *rows = f.sheet()->list()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        result << rows->index(row, 0).data(BurbJobsModel::PlaceRole).toInt();
    return result;
}

QString shownText(QWidget *window, const char *name)
{
    if (auto *text = window->findChild<BurbText *>(QString::fromLatin1(name)))
        return text->fullText();
    if (auto *label = window->findChild<QLabel *>(QString::fromLatin1(name)))
        return label->text();
    return QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// The list's cursor on the row of `id`, as the arrow keys put it.
void pointAt(WindowFixture &f, const QUuid &id)
{
    BurbJobsModel *rows = f.sheet()->jobsModel();
    f.sheet()->list()->setCurrentIndex(rows->index(rows->rowOf(id)));
}

bool queueRowShown(const WindowFixture &f)
{
    return f.sheet()->upButton()->isVisibleTo(f.sheet());
}

} // namespace

// The queue as the window shows it: the main button lines a video up while
// a download runs, the strip counts what waits, the sheet lists the queue
// first and reorders it.
class TestQueueView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { BurbTheme::apply(); }

    void theMainActionLinesUpWhileADownloadRuns_data();
    void theMainActionLinesUpWhileADownloadRuns();
    void theQueueRunsOutAndTheButtonDownloadsAgain();
    void theSheetListsTheQueueFirstInItsOrder();
    void aQueuedJobMovesAndLeavesTheLine();
    void removingAQueuedJobTakesItOutOfTheLine();
};

void TestQueueView::theMainActionLinesUpWhileADownloadRuns_data()
{
    QTest::addColumn<QString>("how"); // "click", "Enter" once shown, "Enter early" while the link is read
    QTest::newRow("button") << "click";
    QTest::newRow("Enter, video shown") << "Enter";
    QTest::newRow("Enter, link still being read") << "Enter early";
}

// No «Сначала останови текущую загрузку»: the found video waits its turn,
// its job saved and selected, and the strip counts it.
void TestQueueView::theMainActionLinesUpWhileADownloadRuns()
{
    QFETCH(QString, how);
    WindowFixture f;
    QVERIFY(openRunning(f));
    const QUuid running = *f.model->runningJobID();
    auto *download = qobject_cast<BurbButton *>(f.button("downloadButton"));
    QCOMPARE(download->text(), QStringLiteral("В очередь"));
    QVERIFY(!download->isEnabled()); // the running one's own video is shown
    QVERIFY(!f.window->jobsStrip()->queuedLabel()->isVisibleTo(f.window.get()));

    QVERIFY(f.setVideo(videoJson(QStringLiteral("frogB"), QStringLiteral("Вторая лягушка"))));
    QLineEdit *field = f.window->urlCard()->field();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    QTest::keyClicks(field, linkOf(QStringLiteral("frogB")));
    if (how != u"Enter early") {
        f.world.scheduler.advance(0.65);
        QVERIFY(waitFor([&] { return f.model->canQueue(); }));
        QVERIFY(download->isEnabled());
        QCOMPARE(download->text(), QStringLiteral("В очередь"));
        QVERIFY2(download->toolTip().contains(QStringLiteral("Enter")), qPrintable(download->toolTip()));
        QCOMPARE(QAccessible::queryAccessibleInterface(download)->text(QAccessible::Name), QStringLiteral("В очередь"));
        // The line under the link says what the button does now.
        QCOMPARE(shownText(f.window.get(), "analysisMessage"), QStringLiteral("Ролик найден — можно поставить в очередь"));
    }
    if (how == u"click")
        QTest::mouseClick(download, Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Return);
    if (how == u"Enter early") {
        QVERIFY(f.model->queue().isEmpty()); // nothing found yet
        f.world.scheduler.advance(0.65);
    }
    QVERIFY(waitFor([&] { return f.model->queue().size() == 1; }));

    const std::optional<QUuid> queued = jobOf(f, QStringLiteral("frogB"));
    QVERIFY(queued);
    QCOMPARE(f.model->queue(), QList<QUuid>{*queued});
    QCOMPARE(f.model->runningJobID(), std::optional(running)); // one download at a time
    QVERIFY(f.model->notice().kind != Notice::Kind::stopFirst);
    QVERIFY(shownText(f.window.get(), "notice") != NoticeText::of(Notice::of(Notice::Kind::stopFirst)));
    // The card shows the queued job; lining it up twice is not offered.
    QCOMPARE(f.model->selectedJobID(), queued);
    QCOMPARE(
        shownText(f.window.get(), "jobMessage"), QStringLiteral("В очереди — начнётся сама после текущей загрузки"));
    QVERIFY(!download->isEnabled());
    QLabel *waiting = f.window->jobsStrip()->queuedLabel();
    QVERIFY(waiting->isVisibleTo(f.window.get()));
    QCOMPARE(waiting->text(), QStringLiteral("В очереди: 1"));
    // Saved at once, as a paused job for readers of the earlier file.
    const std::optional<PersistedData> saved = f.world.saved();
    QVERIFY(saved);
    QCOMPARE(saved->queue, QList<QUuid>{*queued});
}

// Released, the running job and the queued ones finish by themselves; then
// the button downloads again and the strip has nothing waiting.
void TestQueueView::theQueueRunsOutAndTheButtonDownloadsAgain()
{
    WindowFixture f;
    QVERIFY(openRunning(f));
    QVERIFY(lineUp(f, QStringLiteral("frogB"), QStringLiteral("Вторая")));
    QVERIFY(lineUp(f, QStringLiteral("frogC"), QStringLiteral("Третья")));
    QCOMPARE(f.window->jobsStrip()->queuedLabel()->text(), QStringLiteral("В очереди: 2"));
    QVERIFY(f.release());
    QVERIFY(waitFor(
        [&] {
            return !f.model->isBusy() && f.model->queue().isEmpty()
                && std::all_of(f.model->jobs().begin(), f.model->jobs().end(),
                    [](const DownloadJob &job) { return job.state == JobState::finished; });
        },
        20000));
    QCOMPARE(f.model->jobs().size(), 3);
    QVERIFY(!f.window->jobsStrip()->queuedLabel()->isVisibleTo(f.window.get()));
    auto *download = qobject_cast<BurbButton *>(f.button("downloadButton"));
    QCOMPARE(download->text(), QStringLiteral("Скачать видео"));
    QCOMPARE(download->symbolName(), QStringLiteral("arrow.down.circle.fill"));
    QVERIFY(download->isEnabled()); // frogC is shown, finished: it may be downloaded again
}

// Queued jobs first, in the order they will run, each with its place; the
// rest newest first after them.
void TestQueueView::theSheetListsTheQueueFirstInItsOrder()
{
    WindowFixture f;
    const DownloadJob old = f.job(QStringLiteral("Старое"), JobState::finished, 1.0, QStringLiteral("Готово!"), 1000);
    QVERIFY(f.saveJobs({old}));
    QVERIFY(openRunning(f)); // «Лягушки», running
    for (const auto &[id, title] : {std::pair{"frogB", "Б"}, std::pair{"frogC", "В"}, std::pair{"frogD", "Г"}})
        QVERIFY2(lineUp(f, QString::fromLatin1(id), QString::fromUtf8(title)), id);
    QCOMPARE(f.window->jobsStrip()->queuedLabel()->text(), QStringLiteral("В очереди: 3"));
    QVERIFY(f.openJobs());
    QCOMPARE(titles(f),
        (QStringList{QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"), QStringLiteral("Лягушки"),
            QStringLiteral("Старое")}));
    QCOMPARE(places(f), (QList<int>{1, 2, 3, 0, 0}));
    const QModelIndex second = f.sheet()->list()->model()->index(1, 0);
    QCOMPARE(second.data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("В, № 2 в очереди, В очереди — начнётся сама после текущей загрузки, 0%"));
    // The place is drawn where the state symbol would be: a green ring.
    const QImage image = f.sheet()->list()->viewport()->grab().toImage();
    const auto greenAtLeft = [&](int row) {
        const QRect r = f.sheet()->list()->visualRect(f.sheet()->list()->model()->index(row, 0));
        int green = 0;
        for (int x = r.left() + 12; x < r.left() + 30; ++x)
            green += near(image.pixelColor(x, r.top() + (r.height() - BurbJobDelegate::rowGap) / 2), BurbTheme::green(),
                         60)
                ? 1
                : 0;
        return green;
    };
    QVERIFY(greenAtLeft(1) >= 2);
    // The sheet opened on the picked job, the last lined up: its queue row shows.
    QVERIFY(queueRowShown(f));
    QCOMPARE(shownText(f.sheet(), "queuePlace"), QStringLiteral("№ 3 в очереди"));
    pointAt(f, *f.model->runningJobID());
    QVERIFY(!queueRowShown(f)); // the running job is in no line
}

// From the keyboard: the cursor on a queued job, Ctrl+Up / Ctrl+Down or the
// buttons move it, the cursor stays with it, the order is saved; «Убрать из
// очереди» leaves it a paused job in the list.
void TestQueueView::aQueuedJobMovesAndLeavesTheLine()
{
    WindowFixture f;
    QVERIFY(openRunning(f));
    for (const QString id : {"frogB", "frogC", "frogD"})
        QVERIFY2(lineUp(f, id, id), qPrintable(id));
    const QUuid b = *jobOf(f, "frogB"), c = *jobOf(f, "frogC"), d = *jobOf(f, "frogD");
    QVERIFY(f.openJobs());
    f.sheet()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.sheet()));
    QListView *list = f.sheet()->list();
    list->setFocus(Qt::TabFocusReason);
    pointAt(f, b);
    QVERIFY(queueRowShown(f));
    QVERIFY(!f.sheet()->upButton()->isEnabled()); // first already
    QVERIFY(f.sheet()->downButton()->isEnabled());
    for (BurbButton *button : {f.sheet()->upButton(), f.sheet()->downButton(), f.sheet()->unqueueButton()}) {
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
    }
    QVERIFY2(f.sheet()->upButton()->toolTip().endsWith(QStringLiteral("(Ctrl+Up)")),
        qPrintable(f.sheet()->upButton()->toolTip()));
    QVERIFY2(f.sheet()->downButton()->toolTip().endsWith(QStringLiteral("(Ctrl+Down)")),
        qPrintable(f.sheet()->downButton()->toolTip()));

    // The arrow keys choose, Ctrl+arrows move.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().data(BurbJobsModel::IdRole).toUuid(), d);
    QVERIFY(!f.sheet()->downButton()->isEnabled()); // last already
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(f.model->queue(), (QList<QUuid>{b, d, c}));
    QCOMPARE(list->currentIndex().data(BurbJobsModel::IdRole).toUuid(), d);
    QCOMPARE(shownText(f.sheet(), "queuePlace"), QStringLiteral("№ 2 в очереди"));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(f.model->queue(), (QList<QUuid>{d, b, c}));
    QVERIFY(!f.sheet()->upButton()->isEnabled());
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier); // nowhere further
    QCOMPARE(f.model->queue(), (QList<QUuid>{d, b, c}));
    QTest::mouseClick(f.sheet()->downButton(), Qt::LeftButton);
    QCOMPARE(f.model->queue(), (QList<QUuid>{b, d, c}));
    QCOMPARE(places(f).mid(0, 3), (QList<int>{1, 2, 3}));
    QCOMPARE(
        titles(f).mid(0, 3), (QStringList{QStringLiteral("frogB"), QStringLiteral("frogD"), QStringLiteral("frogC")}));
    QVERIFY(waitFor([&] { return f.world.saved() && f.world.saved()->queue == QList<QUuid>{b, d, c}; }));
    QVERIFY(f.sheet()->isVisible());

    // Out of the line: a paused job after the queue, the sheet still open.
    QTest::mouseClick(f.sheet()->unqueueButton(), Qt::LeftButton);
    QCOMPARE(f.model->queue(), (QList<QUuid>{b, c}));
    QCOMPARE(places(f).mid(0, 3), (QList<int>{1, 2, 0}));
    QVERIFY(!queueRowShown(f));
    QCOMPARE(list->currentIndex().data(BurbJobsModel::IdRole).toUuid(), d);
    QVERIFY(list->currentIndex().data(BurbJobsModel::MessageRole).toString()
        != QStringLiteral("В очереди — начнётся сама после текущей загрузки"));
    QCOMPARE(f.model->jobs().size(), 4);
    QCOMPARE(f.window->jobsStrip()->queuedLabel()->text(), QStringLiteral("В очереди: 2"));
    QVERIFY(f.sheet()->isVisible());
}

// The remove button removes a queued job as any other; the line closes up.
void TestQueueView::removingAQueuedJobTakesItOutOfTheLine()
{
    WindowFixture f;
    QVERIFY(openRunning(f));
    for (const QString id : {"frogB", "frogC"})
        QVERIFY2(lineUp(f, id, id), qPrintable(id));
    const QUuid b = *jobOf(f, "frogB"), c = *jobOf(f, "frogC");
    f.model->setSelectedJobID(b);
    QVERIFY(f.openJobs());
    QVERIFY(f.sheet()->removeButton()->isVisibleTo(f.sheet()));
    QTest::mouseClick(f.sheet()->removeButton(), Qt::LeftButton);
    QCOMPARE(f.model->queue(), QList<QUuid>{c});
    QVERIFY(!jobOf(f, "frogB"));
    QCOMPARE(places(f), (QList<int>{1, 0}));
    QCOMPARE(titles(f).constFirst(), QStringLiteral("frogC"));
    QCOMPARE(f.window->jobsStrip()->queuedLabel()->text(), QStringLiteral("В очереди: 1"));
    QVERIFY(waitFor([&] { return f.world.saved() && f.world.saved()->queue == QList<QUuid>{c}; }));
}

QTEST_MAIN(TestQueueView)
#include "tst_queueview.moc"
