#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "BurbButton.h"
#include "BurbJobsModel.h"
#include "BurbJobsSheet.h"
#include "BurbJobsStrip.h"
#include "BurbText.h"
#include "BurbTheme.h"
#include "BurbWindow.h"
#include "UiFixture.h"

using namespace burb;
using burbtest::UiWorld;

class TestSheet : public QObject {
    Q_OBJECT

    struct Setup {
        UiWorld world;
        std::unique_ptr<BurbViewModel> model;
        std::unique_ptr<BurbWindow> window;
        QList<DownloadJob> saved;

        void open(const QList<DownloadJob> &jobs)
        {
            saved = jobs;
            if (!jobs.isEmpty())
                world.saveJobs(jobs);
            model = world.makeModel();
            window = std::make_unique<BurbWindow>(model.get(), &world.scheduler);
            window->show();
            QTest::mouseClick(window->jobsStrip()->allJobsButton(), Qt::LeftButton);
            QVERIFY(window->showingJobs());
            QVERIFY(QTest::qWaitForWindowExposed(sheet()));
        }
        ~Setup()
        {
            world.release();
            if (model)
                burbtest::waitFor([this] { return !model->isBusy(); });
            window.reset();
            model.reset();
        }
        BurbJobsSheet *sheet() const { return window->jobsSheet(); }
        QListView *list() const { return sheet()->list(); }
        QStringList titles() const
        {
            QStringList result;
            for (int row = 0; row < list()->model()->rowCount(); ++row)
                result << list()->model()->index(row, 0).data(BurbJobsModel::TitleRole).toString();
            return result;
        }
        void clickRow(int row)
        {
            const QModelIndex index = list()->model()->index(row, 0);
            list()->scrollTo(index);
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        }
        bool removeRowShown() const { return sheet()->removeButton()->isVisibleTo(sheet()); }
        QList<DownloadJob> threeJobs()
        {
            return {world.job(QStringLiteral("A"), JobState::finished, 1.0, QStringLiteral("Готово! Видео сохранено в папке."), 1000),
                    world.job(QStringLiteral("B"), JobState::paused, 0.455, QStringLiteral("Остановлено."), 2000),
                    world.job(QStringLiteral("C"), JobState::paused, 0.0, QStringLiteral("Ожидает загрузки"), 3000)};
        }
    };

private slots:
    void initTestCase() { BurbTheme::apply(); }

    void sheetIsAFixedWindowModalDialog()
    {
        Setup s;
        s.open({});
        QCOMPARE(s.sheet()->size(), QSize(660, 450));
        QCOMPARE(s.sheet()->minimumSize(), s.sheet()->maximumSize());
        QCOMPARE(s.sheet()->windowModality(), Qt::WindowModal);
        QTest::mouseClick(s.sheet()->doneButton(), Qt::LeftButton);
        QVERIFY(!s.window->showingJobs());
        QVERIFY(!s.sheet()->isVisible());
    }

    void emptyList()
    {
        Setup s;
        s.open({});
        QVERIFY(s.sheet()->showsEmptyText());
        auto *empty = s.sheet()->findChild<QLabel *>(QStringLiteral("emptyText"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Здесь появятся скачивания — история сохраняется между запусками."));
        QVERIFY(empty->height() >= 160);
        QVERIFY(!s.removeRowShown());
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (0)…"));
    }

    void newestFirst()
    {
        Setup s;
        s.open(s.threeJobs());
        QVERIFY(!s.sheet()->showsEmptyText());
        QCOMPARE(s.titles(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (3)…"));
        // The last job is selected at start and its row is highlighted.
        QVERIFY(s.list()->model()->index(0, 0).data(BurbJobsModel::SelectedRole).toBool());
        QCOMPARE(s.list()->model()->index(0, 0).data(BurbJobsModel::StateSymbolRole).toString(), QStringLiteral("pause.circle"));
        QCOMPARE(s.list()->model()->index(2, 0).data(BurbJobsModel::StateSymbolRole).toString(),
                 QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(s.list()->model()->index(1, 0).data(BurbJobsModel::PercentRole).toString(), QStringLiteral("46%"));
        QCOMPARE(s.list()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("B, Остановлено., 46%"));
    }

    void highlightedRowIsDrawnInset()
    {
        Setup s;
        s.open(s.threeJobs());
        const QImage image = s.list()->viewport()->grab().toImage();
        const auto fillAt = [&](int row) {
            const QRect r = s.list()->visualRect(s.list()->model()->index(row, 0));
            return image.pixelColor(r.left() + 4, r.top() + r.height() / 2);
        };
        QVERIFY2(burbtest::near(fillAt(0), BurbTheme::inset(), 2), qPrintable(fillAt(0).name()));
        QVERIFY2(burbtest::near(fillAt(1), BurbTheme::surface(), 2), qPrintable(fillAt(1).name()));
        QVERIFY2(burbtest::near(fillAt(2), BurbTheme::surface(), 2), qPrintable(fillAt(2).name()));
    }

    void clickingARowSelectsAndCloses()
    {
        Setup s;
        s.open(s.threeJobs());
        s.clickRow(2); // A
        QCOMPARE(s.model->selectedJobID(), std::optional<QUuid>(s.saved[0].id));
        QVERIFY(!s.window->showingJobs());
        QVERIFY(!s.sheet()->isVisible());
        QCOMPARE(s.window->findChild<BurbText *>(QStringLiteral("stripTitle"))->fullText(), QStringLiteral("A"));
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("stripState"))->text(), QStringLiteral("Готово"));
        // The progress card follows the selection.
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("percentLabel"))->text(), QStringLiteral("100%"));

        QTest::mouseClick(s.window->jobsStrip()->allJobsButton(), Qt::LeftButton);
        s.clickRow(1); // B
        QCOMPARE(s.window->findChild<QLabel *>(QStringLiteral("stripState"))->text(), QStringLiteral("Пауза"));
        QVERIFY(s.window->findChild<QAbstractButton *>(QStringLiteral("continueButton"))->isEnabled());
    }

    void removingKeepsTheSheetOpen()
    {
        Setup s;
        s.open(s.threeJobs());
        s.model->setSelectedJobID(s.saved[1].id); // B
        QVERIFY(s.removeRowShown());
        QCOMPARE(s.sheet()->removeButton()->toolTip(), QStringLiteral("Файлы на диске не удаляются"));
        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QCOMPARE(s.titles(), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
        QVERIFY(s.sheet()->isVisible());
        QVERIFY(s.window->showingJobs());
        // The newest remaining job is selected: the first row.
        QVERIFY(s.list()->model()->index(0, 0).data(BurbJobsModel::SelectedRole).toBool());
        QVERIFY(!s.list()->model()->index(1, 0).data(BurbJobsModel::SelectedRole).toBool());

        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QTest::mouseClick(s.sheet()->removeButton(), Qt::LeftButton);
        QCOMPARE(s.titles(), QStringList());
        QVERIFY(s.sheet()->showsEmptyText());
        QVERIFY(!s.removeRowShown());
        QVERIFY(s.sheet()->isVisible());
        QCOMPARE(s.window->jobsStrip()->allJobsButton()->text(), QStringLiteral("Все задания (0)…"));
    }

    void runningJobCannotBeRemoved()
    {
        Setup s;
        s.world.setVideo(UiWorld::videoJson());
        s.world.writeFile(QStringLiteral("download.txt"), "[download]  10.0% of    6.46MiB at  390.19KiB/s ETA 00:13\n");
        s.world.hold();
        s.open(s.threeJobs());
        UiWorld::analyse(*s.model, s.world.scheduler);
        s.model->startNewOrResume();
        QVERIFY(s.model->selectedIsRunning());
        QVERIFY(!s.removeRowShown());
        QCOMPARE(s.titles().size(), 4);
        QCOMPARE(s.list()->model()->index(0, 0).data(BurbJobsModel::StateSymbolRole).toString(),
                 QStringLiteral("arrow.down.circle"));
        // Another selected job can be removed while this one runs.
        s.model->setSelectedJobID(s.saved[0].id);
        QVERIFY(s.removeRowShown());
        s.model->setSelectedJobID(s.model->jobs().last().id);
        s.model->stopDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!s.model->isBusy(), 10000);
        QVERIFY(s.removeRowShown());
    }

    void oneJobsChangeUpdatesOnlyItsRow()
    {
        Setup s;
        s.world.setVideo(UiWorld::videoJson());
        s.world.writeFile(QStringLiteral("download.txt"), "[download]  37.8% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)\n");
        s.world.hold();
        s.open(s.threeJobs());
        UiWorld::analyse(*s.model, s.world.scheduler);
        BurbJobsModel *rows = s.sheet()->jobsModel();
        s.model->startNewOrResume(); // a new job: the list is rebuilt
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(rows->rowOf(s.model->jobs().last().id), 0);

        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QTRY_COMPARE_WITH_TIMEOUT(rows->index(0, 0).data(BurbJobsModel::PercentRole).toString(), QStringLiteral("38%"), 10000);
        QVERIFY(!changed.isEmpty());
        for (const auto &call : changed) {
            QCOMPARE(call.at(0).toModelIndex().row(), 0);
            QCOMPARE(call.at(1).toModelIndex().row(), 0);
        }
        QCOMPARE(reset.count(), 0);

        // Moving the highlight touches the old and the new row only.
        changed.clear();
        s.model->setSelectedJobID(s.saved[0].id); // A, the last row
        QList<int> touched;
        for (const auto &call : changed)
            touched << call.at(0).toModelIndex().row();
        std::sort(touched.begin(), touched.end());
        QCOMPARE(touched, (QList<int>{0, 3}));
        QCOMPARE(reset.count(), 0);
    }

    void longTitlesWrapOnTwoLines()
    {
        Setup s;
        const QString longTitle = QString(QStringLiteral("очень длинное название ")).repeated(30);
        s.open({s.world.job(QStringLiteral("Коротко"), JobState::paused, 0, QStringLiteral("м"), 1000),
                s.world.job(longTitle, JobState::paused, 0, QStringLiteral("м"), 2000)});
        const int shortRow = s.list()->visualRect(s.list()->model()->index(1, 0)).height();
        const int longRow = s.list()->visualRect(s.list()->model()->index(0, 0)).height();
        const QFontMetrics title(BurbTheme::font(13, QFont::Medium));
        QCOMPARE(longRow - shortRow, title.lineSpacing());
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
