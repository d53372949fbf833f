#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "ui/BurbButton.h"
#include "ui/BurbJobDelegate.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

namespace {
// Jobs A, B and C, saved in that order: the sheet lists them newest first.
QList<DownloadJob> threeJobs(const WindowFixture &s)
{
    // The saved list runs opposite to the rows: saved[0] is A, but A is shown in row 2 and C in
    // row 0.
    return {
        s.job(QStringLiteral("A"), JobState::finished, 1.0, QStringLiteral("Готово! Видео сохранено в папке."), 1000),
        s.job(QStringLiteral("B"), JobState::paused, 0.455, QStringLiteral("Остановлено."), 2000),
        s.job(QStringLiteral("C"), JobState::paused, 0.0, QStringLiteral("Ожидает загрузки"), 3000)};
}

// The window over these saved jobs, with the sheet open.
bool openSheet(WindowFixture &s, const QList<DownloadJob> &jobs)
{
    // The jobs are saved before the window opens, since it reads them at start. With an empty list
    // nothing is saved, as on a first run.
    return (jobs.isEmpty() || s.saveJobs(jobs)) && s.open() && s.openJobs();
}

QListView *list(const WindowFixture &s)
{
    return s.sheet()->list();
}

QStringList titles(const WindowFixture &s)
{
    // Read from the model from top to bottom, so rows scrolled out of view count too.
    QStringList result;
    for (int row = 0; row < list(s)->model()->rowCount(); ++row)
        result << list(s)->model()->index(row, 0).data(BurbJobsModel::TitleRole).toString();
    return result;
}

void clickRow(const WindowFixture &s, int row)
{
    // The row is scrolled into view first, because the click must land inside the viewport, whose
    // coordinates visualRect() uses.
    const QModelIndex index = list(s)->model()->index(row, 0);
    list(s)->scrollTo(index);
    QTest::mouseClick(list(s)->viewport(), Qt::LeftButton, {}, list(s)->visualRect(index).center());
}

bool removeRowShown(const WindowFixture &s)
{
    // Asks whether the button itself is hidden, whatever the state of the sheet around it.
    return s.sheet()->removeButton()->isVisibleTo(s.sheet());
}
} // namespace

class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { BurbTheme::apply(); }

    void sheetIsAFixedWindowModalDialog()
    {
        WindowFixture s;
        QVERIFY(openSheet(s, {}));
        QCOMPARE(s.sheet()->size(), QSize(660, 450));
        // Equal limits are what keeps the user from resizing the sheet.
        QCOMPARE(s.sheet()->minimumSize(), s.sheet()->maximumSize());
        QCOMPARE(s.sheet()->windowModality(), Qt::WindowModal);
        QTest::mouseClick(s.sheet()->doneButton(), Qt::LeftButton);
        // The window's own flag and the widget must agree, or the sheet could not be opened again
        // properly.
        QVERIFY(!s.window->showingJobs());
        QVERIFY(!s.sheet()->isVisible());
    }

    void emptyList()
    {
        WindowFixture s;
        QVERIFY(openSheet(s, {}));
        QVERIFY(s.sheet()->showsEmptyText());
        auto *empty = s.sheet()->findChild<QLabel *>(QStringLiteral("emptyText"));
        // The pointer is checked first: the name lookup gives null when there is no such label.
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Здесь появятся скачивания — история сохраняется между запусками."));
        QVERIFY(empty->height() >= 160);
        QVERIFY(!removeRowShown(s));
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (0)…"));
    }

    void newestFirst()
    {
        WindowFixture s;
        QVERIFY(openSheet(s, threeJobs(s)));
        QVERIFY(!s.sheet()->showsEmptyText());
        QCOMPARE(titles(s), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (3)…"));
        // The last job is selected at start and its row is highlighted.
        QVERIFY(list(s)->model()->index(0, 0).data(BurbJobsModel::SelectedRole).toBool());
        // Row 0 is C, which is paused; row 2 is A, which is finished.
        QCOMPARE(list(s)->model()->index(0, 0).data(BurbJobsModel::StateSymbolRole).toString(),
            QStringLiteral("pause.circle"));
        QCOMPARE(list(s)->model()->index(2, 0).data(BurbJobsModel::StateSymbolRole).toString(),
            QStringLiteral("checkmark.circle.fill"));
        // B was saved at 0.455, that is 45.5 percent, and is shown rounded to 46%.
        QCOMPARE(list(s)->model()->index(1, 0).data(BurbJobsModel::PercentRole).toString(), QStringLiteral("46%"));
        // For screen readers the title, the message and the percentage are joined into one text.
        QCOMPARE(list(s)->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("B, Остановлено., 46%"));
    }

    void highlightedRowIsDrawnInset()
    {
        WindowFixture s;
        QVERIFY(openSheet(s, threeJobs(s)));
        // One picture for all three rows, so they are compared in the same state.
        const QImage image = list(s)->viewport()->grab().toImage();
        const auto fillAt = [&](int row) {
            const QRect r = list(s)->visualRect(list(s)->model()->index(row, 0));
            // A point four pixels in from the left edge at half height, where the row's background
            // shows.
            return image.pixelColor(r.left() + 4, r.top() + r.height() / 2);
        };
        // Row 0 is the job selected at start; the other two keep the plain surface.
        QVERIFY2(burbtest::near(fillAt(0), BurbTheme::inset(), 2), qPrintable(fillAt(0).name()));
        QVERIFY2(burbtest::near(fillAt(1), BurbTheme::surface(), 2), qPrintable(fillAt(1).name()));
        QVERIFY2(burbtest::near(fillAt(2), BurbTheme::surface(), 2), qPrintable(fillAt(2).name()));
    }

    // The picked row stands out in green, not only by a darker fill.
    void pickedRowIsMarkedInGreen()
    {
        WindowFixture s;
        const QList<DownloadJob> saved = threeJobs(s);
        QVERIFY(openSheet(s, saved));
        const auto marked = [&](int row) {
            const QImage image = list(s)->viewport()->grab().toImage();
            const QRect r = list(s)->visualRect(list(s)->model()->index(row, 0));
            const QColor bar = image.pixelColor(r.left() + 6, r.top() + r.height() / 2);
            const QColor outline = image.pixelColor(r.center().x(), r.top());
            return burbtest::near(bar, BurbTheme::green(), 40) && outline.green() > 120;
        };
        QVERIFY(marked(0)); // C, the newest, selected at start
        QVERIFY(!marked(1));
        QVERIFY(!marked(2));
        s.model->setSelectedJobID(saved[1].id); // B
        QVERIFY(!marked(0));
        QVERIFY(marked(1));
        QVERIFY(!marked(2));
        s.model->setSelectedJobID(std::nullopt);
        QVERIFY(!marked(0) && !marked(1) && !marked(2));
    }

    void clickingARowSelectsAndCloses()
    {
        WindowFixture s;
        const QList<DownloadJob> saved = threeJobs(s);
        QVERIFY(openSheet(s, saved));
        clickRow(s, 2); // A
        // Row 2 is the oldest job, which is the first in the saved list.
        QCOMPARE(s.model->selectedJobID(), std::optional<QUuid>(saved[0].id));
        QVERIFY(!s.window->showingJobs());
        QVERIFY(!s.sheet()->isVisible());
        QCOMPARE(s.window->findChild<BurbText *>(QStringLiteral("stripTitle"))->fullText(), QStringLiteral("A"));
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("stripState"))->text(), QStringLiteral("Готово"));
        // The progress card follows the selection.
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("percentLabel"))->text(), QStringLiteral("100%"));

        // The click on A closed the sheet, so it is opened again through the strip's button.
        QTest::mouseClick(s.window->jobsStrip()->allJobsButton(), Qt::LeftButton);
        clickRow(s, 1); // B
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("stripState"))->text(), QStringLiteral("Пауза"));
        // A paused job can be continued, so selecting B must enable the button.
        QVERIFY(s.window->findChild<QAbstractButton *>(QStringLiteral("continueButton"))->isEnabled());
    }

    void removingKeepsTheSheetOpen()
    {
        WindowFixture s;
        const QList<DownloadJob> saved = threeJobs(s);
        QVERIFY(openSheet(s, saved));
        s.model->setSelectedJobID(saved[1].id); // B
        QVERIFY(removeRowShown(s));
        QCOMPARE(s.sheet()->removeButton()->toolTip(), QStringLiteral("Файлы на диске не удаляются (Del)"));
        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QCOMPARE(titles(s), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
        QVERIFY(s.sheet()->isVisible());
        QVERIFY(s.window->showingJobs());
        // The newest remaining job is selected: the first row.
        QVERIFY(list(s)->model()->index(0, 0).data(BurbJobsModel::SelectedRole).toBool());
        QVERIFY(!list(s)->model()->index(1, 0).data(BurbJobsModel::SelectedRole).toBool());

        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QCOMPARE(titles(s), QStringList());
        QVERIFY(s.sheet()->showsEmptyText());
        QVERIFY(!removeRowShown(s));
        QVERIFY(s.sheet()->isVisible());
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (0)…"));
    }

    void runningJobCannotBeRemoved()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        // The tool's output is prepared and held before the download starts, so that the job is
        // still running during the checks.
        QVERIFY(s.world.tools.setDownloadLines("[download]  10.0% of    6.46MiB at  390.19KiB/s ETA 00:13\n"));
        QVERIFY(s.hold());
        const QList<DownloadJob> saved = threeJobs(s);
        QVERIFY(openSheet(s, saved));
        QVERIFY(s.analyse());
        s.model->startNewOrResume();
        QVERIFY(s.model->selectedIsRunning());
        QVERIFY(!removeRowShown(s));
        // The three saved jobs and the new one, which comes first.
        QCOMPARE(titles(s).size(), 4);
        QCOMPARE(list(s)->model()->index(0, 0).data(BurbJobsModel::StateSymbolRole).toString(),
            QStringLiteral("arrow.down.circle"));
        // Another selected job can be removed while this one runs.
        s.model->setSelectedJobID(saved[0].id);
        QVERIFY(removeRowShown(s));
        // The last job in the model is the newest one, the running job of row 0.
        s.model->setSelectedJobID(s.model->jobs().last().id);
        s.model->stopDownload();
        // Stopping takes a while; the button may return only when the job is no longer running.
        QTRY_VERIFY_WITH_TIMEOUT(!s.model->isBusy(), 10000);
        QVERIFY(removeRowShown(s));
    }

    void oneJobsChangeUpdatesOnlyItsRow()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.world.tools.setDownloadLines(
            "[download]  37.8% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)\n"));
        QVERIFY(s.hold());
        const QList<DownloadJob> saved = threeJobs(s);
        QVERIFY(openSheet(s, saved));
        QVERIFY(s.analyse());
        BurbJobsModel *rows = s.sheet()->jobsModel();
        s.model->startNewOrResume(); // a new job: the list is rebuilt
        QCOMPARE(rows->rowCount(), 4);
        // The model appends new jobs at its end, while the sheet shows them at the top.
        QCOMPARE(rows->rowOf(s.model->jobs().last().id), 0);

        // The spies start after the rebuild, so the reset caused by the new job is not counted.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // The tool reports 37.8%, shown as 38%.
        QTRY_COMPARE_WITH_TIMEOUT(
            rows->index(0, 0).data(BurbJobsModel::PercentRole).toString(), QStringLiteral("38%"), 10000);
        QVERIFY(!changed.isEmpty());
        // Each signal names the first and last changed row; both must be row 0, or other rows
        // would be repainted with every progress line.
        for (const auto &call : changed) {
            QCOMPARE(call.at(0).toModelIndex().row(), 0);
            QCOMPARE(call.at(1).toModelIndex().row(), 0);
        }
        // A reset would make the view build all rows anew, several times a second during a
        // download.
        QCOMPARE(reset.count(), 0);

        // Moving the highlight touches the old and the new row only.
        changed.clear();
        s.model->setSelectedJobID(saved[0].id); // A, the last row
        QList<int> touched;
        for (const auto &call : changed)
            touched << call.at(0).toModelIndex().row();
        // The old and the new row may be reported in either order.
        std::sort(touched.begin(), touched.end());
        // The highlight moves from the new job in row 0 to A, which the new job has pushed down to
        // row 3.
        QCOMPARE(touched, (QList<int>{0, 3}));
        QCOMPARE(reset.count(), 0);
    }

    // Rows are sized from summed glyph widths; at every width the count of
    // lines must be the one the text layout gives.
    void lineCountsMatchTheLayout_data()
    {
        // Mostly texts where adding up single glyphs could go wrong: kerning, ligatures, marks
        // without a width of their own, forced line ends, tabs, and Arabic letters that change
        // shape with their neighbours.
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic") << QStringLiteral("Лягушки поют на закате — полная версия");
        QTest::newRow("kerning and ligatures") << QStringLiteral("AVAWAY To Ty Wo «Ёж» office ffi fl, 10.7 L'Été");
        QTest::newRow("spaces at the ends") << QStringLiteral("  пробелы по краям  ");
        QTest::newRow("only spaces") << QStringLiteral("    ");
        QTest::newRow("emoji") << QStringLiteral("Лягушка 🐸 квакает 🐸🐸");
        QTest::newRow("combining marks") << QStringLiteral("Ре\u0301ка и е\u0301ль");
        QTest::newRow("line feed") << QStringLiteral("первая\nвторая");
        QTest::newRow("tab") << QStringLiteral("столбец\tстолбец");
        QTest::newRow("one long word") << QStringLiteral("Оченьдлинноесловобезпробеловиникакихразрывовстрок");
        // Trimmed, so that the space after the last repetition does not add a case covered by
        // another row.
        QTest::newRow("long") << QString(QStringLiteral("очень длинное название ")).repeated(12).trimmed();
        QTest::newRow("arabic") << QStringLiteral("ضفادع تغني ليلا في البركة");
    }
    void lineCountsMatchTheLayout()
    {
        QFETCH(QString, text);
        for (const QFont &font : {BurbTheme::font(13, QFont::Medium), BurbTheme::font(11)}) {
            const BurbLineCounter counter(font);
            // All 681 widths are tried for each font, because a count can be wrong by a pixel
            // right where a word moves to the next line. One counter serves all widths, so what it
            // remembers from one must not spoil the next.
            for (int width = 20; width <= 700; ++width) {
                // The full layout is the reference; lines() is the calculation under test.
                const int expected = counter.laidOutLines(text, width);
                QVERIFY2(counter.lines(text, width) == expected,
                    qPrintable(QStringLiteral("%1 px wide, %2 px font: %3 lines expected")
                                   .arg(width)
                                   .arg(font.pixelSize())
                                   .arg(expected)));
            }
        }
    }

    void correctedCountsWinAtTheirWidth()
    {
        const BurbLineCounter counter(BurbTheme::font(13, QFont::Medium));
        const QString text = QStringLiteral("Лягушки");
        QCOMPARE(counter.lines(text, 400), 1);
        QVERIFY(!counter.correct(text, 400, 1)); // already right
        // Two lines is deliberately not what the text needs at this width, so the 2 read back can
        // come only from the correction. The result tells whether the count changed.
        QVERIFY(counter.correct(text, 400, 2));
        QCOMPARE(counter.lines(text, 400), 2);
        // A correction belongs to its text; another text at the same width is still calculated.
        QCOMPARE(counter.lines(QStringLiteral("Жабы"), 400), 1);
        // Another width starts afresh.
        QCOMPARE(counter.lines(text, 401), 1);
        QVERIFY(counter.correct(text, 401, 2));
        // Correcting at 401 has dropped the correction made at 400, so the calculated count is
        // back. Corrections are held for one width at a time.
        QCOMPARE(counter.lines(text, 400), counter.laidOutLines(text, 400));
    }

    void longTitlesWrapOnTwoLines()
    {
        WindowFixture s;
        // Thirty repetitions need far more than two lines, so the title has to be cut.
        const QString longTitle = QString(QStringLiteral("очень длинное название ")).repeated(30);
        QVERIFY(openSheet(s,
            {s.job(QStringLiteral("Коротко"), JobState::paused, 0, QStringLiteral("м"), 1000),
                s.job(longTitle, JobState::paused, 0, QStringLiteral("м"), 2000)}));
        // The long title was saved last and is therefore in row 0, with the short one in row 1.
        const int shortRow = list(s)->visualRect(list(s)->model()->index(1, 0)).height();
        const int longRow = list(s)->visualRect(list(s)->model()->index(0, 0)).height();
        const QFontMetrics title(BurbTheme::font(13, QFont::Medium));
        // The jobs share state, progress and message, so the difference comes from the title
        // alone: exactly one more line, however long the text is.
        QCOMPARE(longRow - shortRow, title.lineSpacing());
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
