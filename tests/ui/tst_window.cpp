#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include "ui/NoticeText.h"
#include "ui/BurbButton.h"
#include "ui/BurbDot.h"
#include "ui/BurbFolderCard.h"
#include "ui/BurbIconView.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbProgressCard.h"
#include "ui/BurbQtTranslations.h"
#include "ui/BurbSpinner.h"
#include "ui/BurbSymbol.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"
#include "ui/LiquidGauge.h"
#include "model/YtDlpOutput.h"
#include "WindowFixture.h"

using namespace burb;
using burbtest::WindowFixture;

namespace {
// The idle text. The tests expect it for an empty field, for spaces alone and for an address that
// has no video id yet.
const QString noLinkText = QStringLiteral("Вставь ссылку на YouTube — сведения появятся автоматически.");

// Finds a descendant by type and object name together, so a widget of another class under the same
// name counts as absent. The warning names the child before the caller goes on to use the null
// pointer.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

// Gives the whole text behind a label, even where the screen shows a shortened form. BurbText is
// tried first for that reason: its text() may hold an ellipsis and line breaks, while fullText()
// does not lose anything.
QString shownText(QWidget *window, const char *name)
{
    if (auto *text = window->findChild<BurbText *>(QString::fromLatin1(name)))
        return text->fullText();
    if (auto *label = window->findChild<QLabel *>(QString::fromLatin1(name)))
        return label->text();
    // No expected text looks like this, so a comparison fails and prints the name that was not
    // found.
    return QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}
} // namespace

// Whether a widget has been painted.
class PaintWatch : public QObject {
public:
    // Qt drops a destroyed filter by itself, so the watch may go before the widget. Install it
    // before the widget is shown, or the first paint is missed.
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    // Only looks on: the base class returns false, so the widget still gets each event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Stays true after the first paint, whatever events come later.
        painted = painted || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BurbTheme::apply();
        installTranslations(this, UiLanguage::russian); // as the app does: Russian plural forms
    }

    void sizesAndTitle()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QCOMPARE(s.window->size(), QSize(980, 760));
        QCOMPARE(s.window->minimumSize(), QSize(860, 710));
        // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the window can be enlarged or
        // maximised freely.
        QCOMPARE(s.window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(s.window->windowTitle(), QStringLiteral("Burblet"));
        // One version everywhere, the build's.
        QCOMPARE(shownText(s.window.get(), "versionBadge"), QStringLiteral("v" BURB_VERSION " · Linux"));
        // BURB_VERSION has to be a string literal: the compiler joins it to the text beside it,
        // and a number or a variable would not build.
        QCOMPARE(shownText(s.window.get(), "productName"), QStringLiteral("Burblet Maravel • " BURB_VERSION));
    }

    // The column fills a 980 wide window and stops growing at 1060, while the footer goes on to
    // span the full width.
    void columnStaysCentredAndFooterSpans()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QWidget *column = s.window->contentColumn();
        auto *footer = child<QWidget>(s.window.get(), "footer");
        // Layouts settle in the event loop, so the width is awaited, both here and after the
        // resize.
        QTRY_COMPARE(column->width(), 980);
        s.window->resize(1400, 800);
        QTRY_COMPARE(column->width(), 1060);
        // (1400 - 1060) / 2 leaves 170 on either side. The pixel taken below at x = 60 therefore
        // lies left of the column.
        QCOMPARE(column->x(), (1400 - 1060) / 2);
        QCOMPARE(footer->width(), 1400);
        QCOMPARE(footer->height(), 37);
        // The footer touches the bottom edge: its top is at 763, and 763 + 37 = 800.
        QCOMPARE(footer->y() + footer->height(), 800);
        // The window's background, not a card, fills the sides.
        QVERIFY(burbtest::near(burbtest::pixelOf(s.window.get(), QPoint(60, 400)), BurbTheme::background(), 2));
        // The content keeps to the top: the header starts 16 below the edge.
        QCOMPARE(child<QWidget>(s.window.get(), "header")->mapTo(s.window.get(), QPoint(0, 0)).y(), 16);
    }

    void missingIconShowsTheEmojiTile()
    {
        WindowFixture s;
        BurbWindow::Options options;
        // A path inside the fixture's temporary folder, where no such file is created, so loading
        // fails on whatever machine runs the test.
        options.iconPath = s.world.tempPath() + QStringLiteral("/no-such-icon.png");
        QVERIFY(s.open(options));
        BurbIconView *icon = s.window->iconView();
        QVERIFY(icon->usesFallback());
        const QImage image = icon->grab().toImage();
        // Two pixels tell the fallback apart: at the left edge the tile's own colour shows, and in
        // the middle something clearly different from it is drawn.
        QVERIFY(burbtest::near(image.pixelColor(4, 32), BurbTheme::inset(), 3));
        QVERIFY(!burbtest::near(image.pixelColor(32, 32), BurbTheme::inset(), 20)); // the frog
        QCOMPARE(icon->accessibleName(), QStringLiteral("Лягушка Burblet"));
    }

    void shippedIconIsUsed()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QVERIFY(!s.window->iconView()->usesFallback());
        // The same edge pixel as in the fallback test, with the opposite result: no inset tile may
        // show around the real picture.
        QVERIFY(!burbtest::near(s.window->iconView()->grab().toImage().pixelColor(4, 32), BurbTheme::inset(), 3));
    }

    void interruptedDownloadContinuesWhenShown()
    {
        WindowFixture s;
        // Leaves a job on disk in the state an interrupted run would have left it, 30% done and
        // still marked as downloading.
        QVERIFY(s.saveJobs({s.job(QStringLiteral("Прерванное"), JobState::downloading, 0.3)}));
        // Keeps the resumed download from ending, so the state can be read below without a race.
        QVERIFY(s.hold());
        QVERIFY(s.open({}, WindowFixture::Show::no));
        // Loading the jobs and building the window must not start anything yet; showing it does.
        QVERIFY(!s.model->isBusy());
        s.window->show();
        // It begins once the first frame is painted.
        QTRY_VERIFY(s.model->isBusy());
        QCOMPARE(s.model->selectedJob()->state, JobState::downloading);
        // Showing it again does not start anything new.
        s.window->hide();
        s.window->show();
        // Half a second gives a second start the time to happen. Attempts would then read 2.
        QTest::qWait(500);
        QCOMPARE(s.model->selectedJob()->attempts, 1);
    }

    // A window shown but never painted (mapped minimised, say) begins all the same.
    void unpaintedWindowStillBegins()
    {
        WindowFixture s;
        QVERIFY(s.saveJobs({s.job(QStringLiteral("Прерванное"), JobState::downloading, 0.3)}));
        QVERIFY(s.hold());
        QVERIFY(s.open({}, WindowFixture::Show::no));
        // With updates off Qt sends no paint events, so the start cannot come from the first frame
        // here.
        s.window->setUpdatesEnabled(false);
        PaintWatch watch(s.window.get());
        s.window->show();
        QTRY_VERIFY(s.model->isBusy());
        // Confirms the premise: the job began although the window was not painted in the meantime.
        QVERIFY(!watch.painted);
    }

    void typingSchedulesTheAnalysis()
    {
        WindowFixture s;
        s.makeModel().setUrl(QStringLiteral("https://youtu.be/"));
        QVERIFY(s.open());
        auto *field = child<QLineEdit>(s.window.get(), "urlField");
        QCOMPARE(field->text(), QStringLiteral("https://youtu.be/"));
        // The value present at the start is not a change.
        QVERIFY(s.world.scheduler.requestedDelays().isEmpty());
        QCOMPARE(NoticeText::of(s.model->analysis()), noLinkText);

        field->setFocus();
        field->end(false);
        QTest::keyClick(field, Qt::Key_X);
        QCOMPARE(s.model->url(), QStringLiteral("https://youtu.be/x"));
        QCOMPARE(s.world.scheduler.requestedDelays(), QList<double>{0.65});
        QCOMPARE(shownText(s.window.get(), "analysisMessage"), QStringLiteral("Подготовка анализа…"));
    }

    void clearButton()
    {
        WindowFixture s;
        QVERIFY(s.open());
        auto *field = child<QLineEdit>(s.window.get(), "urlField");
        QAbstractButton *clear = s.button("clearButton");
        QCOMPARE(clear->accessibleName(), QStringLiteral("Очистить"));
        QVERIFY(!clear->isVisible());

        // One letter is enough to show the button. It is no link, and the message for that differs
        // from the idle one.
        QTest::keyClicks(field, QStringLiteral("q"));
        QVERIFY(clear->isVisible());
        QCOMPARE(shownText(s.window.get(), "analysisMessage"),
            QStringLiteral("Ожидаю правильную ссылку на отдельное видео YouTube…"));

        // The click has to empty both the field and the model; either one left behind would bring
        // the old address back.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(s.model->url(), QString());
        QVERIFY(!clear->isVisible());
        QCOMPARE(shownText(s.window.get(), "analysisMessage"), noLinkText);

        // Spaces are text: the button shows while the analysis sees no link.
        QTest::keyClicks(field, QStringLiteral("   "));
        QVERIFY(clear->isVisible());
        QCOMPARE(shownText(s.window.get(), "analysisMessage"), noLinkText);
    }

    // Takes a found video away again: with the address gone, the model must drop the video too, or
    // Download would stay enabled for a link no longer shown.
    void clearingStopsAFoundVideo()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        QCOMPARE(shownText(s.window.get(), "analysisMessage"), QStringLiteral("Ролик найден — можно скачивать"));
        QCOMPARE(
            child<BurbSymbol>(s.window.get(), "statusSymbol")->symbolName(), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(s.button("downloadButton")->isEnabled());
        QTest::mouseClick(s.button("clearButton"), Qt::LeftButton);
        QVERIFY(!s.model->video());
        QVERIFY(!s.button("downloadButton")->isEnabled());
        QCOMPARE(child<BurbSymbol>(s.window.get(), "statusSymbol")->symbolName(), QStringLiteral("info.circle"));
        QCOMPARE(shownText(s.window.get(), "videoTitle"), QStringLiteral("Здесь появится название видео"));
    }

    void spinnerWhileReading()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        // Stops the tool before it answers. Without the hold, reading could be over before the
        // spinner is looked at.
        QVERIFY(s.world.tools.holdAnalysis());
        QVERIFY(s.open());
        auto *spinner = child<BurbSpinner>(s.window.get(), "analysisSpinner");
        auto *symbol = child<BurbSymbol>(s.window.get(), "statusSymbol");
        QVERIFY(!spinner->isVisible());
        QVERIFY(symbol->isVisible());
        s.model->setUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
        // Asked for by hand, because setUrl() alone schedules nothing; typingSchedulesTheAnalysis
        // relies on that as well.
        s.model->scheduleAnalysis();
        // Moves the scheduler's own time past the typing delay, so the analysis starts now without
        // a real wait.
        s.world.scheduler.advance(0.65);
        QVERIFY(s.model->analyzing());
        QVERIFY(spinner->isVisible());
        // Visibility and motion are checked apart: a hidden spinner that went on turning would
        // keep asking for frames.
        QVERIFY(spinner->isSpinning());
        QVERIFY(!symbol->isVisible());
        QCOMPARE(shownText(s.window.get(), "analysisMessage"), QStringLiteral("Читаю сведения о ролике…"));
        QVERIFY(s.world.tools.releaseAnalysis());
        QTRY_VERIFY_WITH_TIMEOUT(!s.model->analyzing(), 10000);
        QVERIFY(!spinner->isVisible());
        QVERIFY(!spinner->isSpinning());
        QVERIFY(symbol->isVisible());
        QCOMPARE(symbol->symbolName(), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(symbol->colour(), BurbTheme::green());
        // The row that holds the message is 18 high after spinner and symbol have changed places.
        QCOMPARE(child<QWidget>(s.window.get(), "analysisMessage")->parentWidget()->height(), 18);
    }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("jobState"); // saved job: "", "paused", "finished", "paused, this video"
        QTest::addColumn<bool>("withVideo");
        QTest::addColumn<int>("exitCode"); // -1: no download started; else the attempt's status, held
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("stripState");
        QTest::newRow("nothing") << "" << false << -1 << false << false << false << "";
        QTest::newRow("video, no job") << "" << true << -1 << true << false << false << "";
        // A video found shows its own job, or none: never another video's.
        QTest::newRow("finished job, another video") << "finished" << true << -1 << true << false << false << "";
        QTest::newRow("paused job, no video") << "paused" << false << -1 << false << true << false << "Пауза";
        QTest::newRow("paused job, another video") << "paused" << true << -1 << true << false << false << "";
        QTest::newRow("paused job of the video found")
            << "paused, this video" << true << -1 << true << true << false << "Пауза";
        QTest::newRow("downloading") << "" << true << 0 << false << false << true << "Загрузка";
        QTest::newRow("waiting for a retry") << "" << true << 1 << false << false << true << "Повтор";
    }
    void buttonStates()
    {
        QFETCH(QString, jobState);
        QFETCH(bool, withVideo);
        QFETCH(int, exitCode);
        QFETCH(bool, download);
        QFETCH(bool, resume);
        QFETCH(bool, stop);
        QFETCH(QString, stripState);

        WindowFixture s;
        if (jobState == QLatin1String("paused"))
            QVERIFY(s.saveJobs({s.job(QStringLiteral("Старое"), JobState::paused, 0.2)}));
        else if (jobState == QLatin1String("paused, this video"))
            QVERIFY(s.saveJobs({s.jobOf(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Старое"), JobState::paused, 0.2)}));
        else if (jobState == QLatin1String("finished"))
            QVERIFY(s.saveJobs({s.job(QStringLiteral("Старое"), JobState::finished, 1.0)}));
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        if (withVideo)
            QVERIFY(s.analyse());
        if (exitCode >= 0) {
            QVERIFY(s.world.tools.setExitCode(exitCode));
            if (exitCode == 0) {
                QVERIFY(s.hold());
                QVERIFY(s.startDownload());
            } else {
                QVERIFY(s.startDownload());
                QTRY_COMPARE_WITH_TIMEOUT(s.model->selectedJob()->state, JobState::retrying, 10000);
            }
        }

        QCOMPARE(s.button("downloadButton")->isEnabled(), download);
        QCOMPARE(s.button("continueButton")->isEnabled(), resume);
        QCOMPARE(s.button("stopButton")->isEnabled(), stop);
        QVERIFY(s.button("openFolderButton")->isEnabled());
        QCOMPARE(s.button("openFolderButton")->accessibleName(), QStringLiteral("Открыть папку"));
        QCOMPARE(child<BurbDot>(s.window.get(), "busyLight")->colour(), stop ? BurbTheme::green() : BurbTheme::soft());
        if (stripState.isEmpty()) {
            QVERIFY(child<QLabel>(s.window.get(), "stripEmpty")->isVisible());
        } else {
            QCOMPARE(shownText(s.window.get(), "stripState"), stripState);
            QVERIFY(child<QLabel>(s.window.get(), "stripState")->isVisible());
        }

        // The open-folder button always works: the selected job's folder, or the default one.
        QTest::mouseClick(s.button("openFolderButton"), Qt::LeftButton);
        QCOMPARE(s.world.openedFolders, QStringList{s.world.defaultFolder()});
    }

    void stopFromTheWindow()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.hold());
        QVERIFY(s.open());
        QVERIFY(s.startDownload());
        auto *gauge = s.window->findChild<LiquidGauge *>(QStringLiteral("gauge"));
        QVERIFY(gauge);
        // The gauge redraws at its busy rate while a job runs and must fall back to the calm one
        // afterwards, checked at the end.
        QCOMPARE(gauge->frameInterval(), LiquidGauge::busyFrameMs);
        QTest::mouseClick(s.button("stopButton"), Qt::LeftButton);
        // Shown at once, while the download is still ending. The job's own message follows when
        // the model is no longer busy.
        QCOMPARE(shownText(s.window.get(), "notice"), QStringLiteral("Останавливаю без удаления частичных файлов…"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.model->isBusy(), 10000);
        QCOMPARE(shownText(s.window.get(), "jobMessage"), QStringLiteral("Остановлено. Частичные файлы сохранены."));
        // The stopped job can go on and the analysed video is still there, as in the table's row
        // for a paused job with a video.
        QVERIFY(s.button("continueButton")->isEnabled());
        QVERIFY(s.button("downloadButton")->isEnabled());
        QVERIFY(!s.button("stopButton")->isEnabled());
        QCOMPARE(gauge->frameInterval(), LiquidGauge::calmFrameMs);
    }

    void progressFollowsTheDownload()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        // One line of output with its numbers in yt-dlp's form. The window rewrites it: 45.5%
        // becomes 46 %, 9.47MiB becomes 9,5 МиБ, 410.28KiB/s becomes 410 КиБ/с and 00:15 becomes
        // 0:15.
        QVERIFY(s.world.tools.setDownloadLines(
            "[download]  45.5% of ~   9.47MiB at  410.28KiB/s ETA 00:15 (frag 11/31)\n"));
        QVERIFY(s.hold());
        QVERIFY(s.open());
        QVERIFY(s.startDownload());
        QTRY_COMPARE_WITH_TIMEOUT(shownText(s.window.get(), "percentLabel"), QStringLiteral("46%"), 10000);
        // Only the text is rounded; the gauge keeps the exact fraction.
        QCOMPARE(s.window->progressCard()->gauge()->progress(), 0.455);
        // One stream: the line and the header tell the same percentage, in Russian.
        QCOMPARE(shownText(s.window.get(), "jobMessage"),
            QStringLiteral("Загрузка: 46 % из ~9,5 МиБ · 410 КиБ/с · ещё 0:15"));
        // Lets the held download end, which takes the percentage to 100 and changes the notice.
        QVERIFY(s.release());
        QTRY_COMPARE_WITH_TIMEOUT(shownText(s.window.get(), "percentLabel"), QStringLiteral("100%"), 10000);
        QCOMPARE(shownText(s.window.get(), "notice"), QStringLiteral("Загрузка завершена ✓"));
    }

    // A new video found: the card no longer shows the last job's «Готово!».
    void newVideoLeavesTheFinishedJob()
    {
        WindowFixture s;
        QVERIFY(s.setVideo());
        QVERIFY(s.open());
        QVERIFY(s.startDownload());
        QTRY_COMPARE_WITH_TIMEOUT(shownText(s.window.get(), "percentLabel"), QStringLiteral("100%"), 10000);
        QCOMPARE(shownText(s.window.get(), "jobMessage"), QStringLiteral("Готово! Видео сохранено в папке."));

        QVERIFY(s.setVideo(burbtest::videoJson(QStringLiteral("frog2"), QStringLiteral("Другие лягушки"))));
        QVERIFY(s.analyse(QStringLiteral("https://youtu.be/frog2")));
        QCOMPARE(shownText(s.window.get(), "videoTitle"), QStringLiteral("Другие лягушки"));
        QCOMPARE(shownText(s.window.get(), "percentLabel"), QStringLiteral("0%"));
        QCOMPARE(s.window->progressCard()->gauge()->progress(), 0.0);
        QCOMPARE(shownText(s.window.get(), "jobMessage"), QStringLiteral("Пока ничего не скачивается"));
        QVERIFY(!s.button("continueButton")->isEnabled());
        QVERIFY(s.button("downloadButton")->isEnabled());
        QCOMPARE(shownText(s.window.get(), "stripEmpty"), QStringLiteral("Задание не выбрано"));
    }

    // A paused job picked while another retries: the card, its buttons, the
    // link and the video are all the picked job's; the strip marks the other.
    void pickedJobIsShownWholeWhileAnotherRetries()
    {
        WindowFixture s;
        const DownloadJob paused = s.jobOf(QStringLiteral("frogP"), QStringLiteral("Пауза у пруда"), JobState::paused,
            0.3, QStringLiteral("Остановлено. Частичные файлы сохранены."));
        QVERIFY(s.saveJobs({paused}));
        QVERIFY(s.setVideo());
        QVERIFY(s.world.tools.setExitCode(1));
        QVERIFY(s.open());
        QVERIFY(s.startDownload());
        const QUuid retrying = *s.model->selectedJobID();
        QTRY_COMPARE_WITH_TIMEOUT(s.model->selectedJob()->state, JobState::retrying, 10000);

        QVERIFY(s.setVideo(burbtest::videoJson(QStringLiteral("frogP"), QStringLiteral("Пауза у пруда"))));
        QVERIFY(s.openJobs());
        const QModelIndex row = s.sheet()->jobsModel()->index(s.sheet()->jobsModel()->rowOf(paused.id), 0);
        QTest::mouseClick(
            s.sheet()->list()->viewport(), Qt::LeftButton, {}, s.sheet()->list()->visualRect(row).center());
        QVERIFY(!s.window->showingJobs());
        s.world.scheduler.advance(0.65);
        QTRY_VERIFY_WITH_TIMEOUT(s.model->video().has_value(), 10000);

        QCOMPARE(s.model->selectedJobID(), std::optional(paused.id));
        QCOMPARE(shownText(s.window.get(), "percentLabel"), QStringLiteral("30%"));
        QCOMPARE(s.window->progressCard()->gauge()->progress(), 0.3);
        QCOMPARE(s.window->progressCard()->gauge()->frameInterval(), LiquidGauge::calmFrameMs);
        QCOMPARE(shownText(s.window.get(), "jobMessage"), QStringLiteral("Остановлено. Частичные файлы сохранены."));
        QVERIFY(!s.button("stopButton")->isEnabled());
        QVERIFY(!s.button("continueButton")->isEnabled());
        QCOMPARE(child<QLineEdit>(s.window.get(), "urlField")->text(), paused.url);
        QCOMPARE(shownText(s.window.get(), "videoTitle"), QStringLiteral("Пауза у пруда"));
        // What runs meanwhile stays in sight.
        BurbJobsStrip *strip = s.window->jobsStrip();
        QVERIFY(child<QLabel>(s.window.get(), "stripRunningMark")->isVisible());
        QCOMPARE(shownText(s.window.get(), "stripTitle"), QStringLiteral("Лягушки"));
        QCOMPARE(shownText(s.window.get(), "stripState"), QStringLiteral("Повтор"));
        QVERIFY(strip->showRunningButton()->isVisible());
        QCOMPARE(child<BurbDot>(s.window.get(), "busyLight")->colour(), BurbTheme::green());

        // Back to the running job: Stop is its again.
        QVERIFY(s.setVideo());
        QTest::mouseClick(strip->showRunningButton(), Qt::LeftButton);
        QCOMPARE(s.model->selectedJobID(), std::optional(retrying));
        QVERIFY(s.button("stopButton")->isEnabled());
        QVERIFY(!child<QLabel>(s.window.get(), "stripRunningMark")->isVisible());
        QVERIFY(!strip->showRunningButton()->isVisible());
        QCOMPARE(shownText(s.window.get(), "stripTitle"), QStringLiteral("Лягушки"));
        QCOMPARE(child<QLineEdit>(s.window.get(), "urlField")->text(), s.model->selectedJob()->url);
        QCOMPARE(s.window->progressCard()->gauge()->frameInterval(), LiquidGauge::busyFrameMs);
    }

    void percentages_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.004") << 0.004 << "0%";
        QTest::newRow("0.005") << 0.005 << "1%";
        QTest::newRow("0.455") << 0.455 << "46%";
        QTest::newRow("0.125") << 0.125 << "13%";
        QTest::newRow("1.0") << 1.0 << "100%";
    }
    void percentages()
    {
        QFETCH(double, progress);
        QFETCH(QString, text);
        WindowFixture s;
        QVERIFY(s.saveJobs({s.job(QStringLiteral("Один"), JobState::paused, progress)}));
        QVERIFY(s.open());
        QCOMPARE(shownText(s.window.get(), "percentLabel"), text);
        QCOMPARE(s.window->progressCard()->gauge()->progress(), progress);
        QCOMPARE(QAccessible::queryAccessibleInterface(s.window->progressCard()->gauge())
                     ->valueInterface()
                     ->currentValue()
                     .toInt(),
            text.chopped(1).toInt());
        BurbJobsModel *rows = s.window->jobsSheet()->jobsModel();
        QCOMPARE(rows->index(0).data(BurbJobsModel::PercentRole).toString(), text);
    }

    void nothingSelected()
    {
        WindowFixture s;
        QVERIFY(s.open());
        QCOMPARE(shownText(s.window.get(), "percentLabel"), QStringLiteral("0%"));
        QCOMPARE(s.window->progressCard()->gauge()->progress(), 0.0);
        QCOMPARE(shownText(s.window.get(), "jobMessage"), QStringLiteral("Пока ничего не скачивается"));
        QCOMPARE(shownText(s.window.get(), "footnote"),
            QStringLiteral("Неограниченные повторы • .part/.ytdl сохраняются • 4 потока фрагментов · авто"));
        QCOMPARE(shownText(s.window.get(), "videoTitle"), QStringLiteral("Здесь появится название видео"));
        QCOMPARE(shownText(s.window.get(), "videoChannel"), QStringLiteral("YouTube"));
        QVERIFY(!child<QWidget>(s.window.get(), "videoLength")->isVisible());
        QCOMPARE(shownText(s.window.get(), "stripEmpty"), QStringLiteral("Заданий пока нет"));
        QCOMPARE(child<BurbButton>(s.window.get(), "allJobsButton")->text(), QStringLiteral("Все задания (0)…"));
        QCOMPARE(shownText(s.window.get(), "notice"), QStringLiteral("Готов к работе"));
    }

    void jobMessageStaysInItsBox()
    {
        WindowFixture s;
        const QString longMessage
            = QStringLiteral("ERROR: ") + QString(QStringLiteral("очень длинное сообщение ")).repeated(20);
        QVERIFY(s.saveJobs({s.job(QStringLiteral("Один"), JobState::paused, 0.1, longMessage)}));
        QVERIFY(s.open());
        auto *message = child<BurbText>(s.window.get(), "jobMessage");
        QCOMPARE(message->height(), 30);
        QCOMPARE(message->fullText(), longMessage);
        QCOMPARE(message->text().count(QLatin1Char('\n')), 1); // two lines
        QVERIFY(message->text().endsWith(QStringLiteral("…")));
        QCOMPARE(message->accessibleName(), longMessage);
        QCOMPARE(message->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

    void longFailureFitsAboveTheButtons_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(860, 710);
        QTest::newRow("first open") << QSize(980, 760);
        QTest::newRow("wide") << QSize(1600, 1000);
    }
    void longFailureFitsAboveTheButtons()
    {
        QFETCH(QSize, size);
        WindowFixture s;
        const YtDlpFailure unknown = YtDlpOutput::failure(QStringLiteral("[youtube] dQw4w9WgXcQ: Something unexpected ")
            + QString(QStringLiteral("happened while reading the player response ")).repeated(8) + QStringLiteral("END"));
        DownloadJob job = s.job(QStringLiteral("Один"), JobState::paused, 0.1);
        job.setStatus(JobStatus::retrying(1, 20, unknown, false, 0.0));
        QVERIFY(s.saveJobs({job}));
        QVERIFY(s.open());
        s.window->resize(size);
        QTRY_COMPARE(s.window->size(), size);
        QApplication::processEvents();

        auto *message = child<BurbText>(s.window.get(), "jobMessage");
        QVERIFY(message->fullText().startsWith(
            QStringLiteral("Сбой (код 1). Новая попытка через 20 с. Попыток без ограничений. Причина: [youtube] "
                           "dQw4w9WgXcQ: Something unexpected happened")));
        QVERIFY(!message->fullText().contains(QStringLiteral("END")));
        const QStringList lines = message->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        const QFontMetrics fm(message->font());
        QVERIFY(2 * fm.lineSpacing() - fm.leading() <= message->contentsRect().height());
        // The box ends above the buttons, with room between.
        QWidget *card = s.window->progressCard();
        const int boxBottom = message->mapTo(card, QPoint(0, message->height())).y();
        const int buttonsTop = s.button("continueButton")->mapTo(card, QPoint(0, 0)).y();
        QVERIFY2(buttonsTop - boxBottom >= 8, qPrintable(QStringLiteral("%1 → %2").arg(boxBottom).arg(buttonsTop)));
    }

    // Seconds are cut, not rounded: 59.9 gives 0:59. 3723 is 3600 + 2 * 60 + 3, so 1:02:03. A
    // length of zero or null hides the label.
    void lengths_data()
    {
        QTest::addColumn<QJsonValue>("duration");
        QTest::addColumn<QString>("text"); // empty: no line
        QTest::newRow("59.9 s") << QJsonValue(59.9) << "0:59";
        QTest::newRow("3600 s") << QJsonValue(3600) << "1:00:00";
        QTest::newRow("3723 s") << QJsonValue(3723) << "1:02:03";
        QTest::newRow("zero") << QJsonValue(0) << "";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Null) << "";
    }
    void lengths()
    {
        QFETCH(QJsonValue, duration);
        QFETCH(QString, text);
        WindowFixture s;
        // Replaces only the duration in the tool's answer, so title and channel must come through
        // unchanged in each row.
        QVERIFY(s.setVideo(burbtest::videoJson(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Лягушки поют"), 1000,
            {{QStringLiteral("duration"), duration}})));
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        QVERIFY(s.model->video().has_value());
        auto *length = child<BurbText>(s.window.get(), "videoLength");
        QCOMPARE(length->isVisible(), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(length->fullText(), text);
        auto *title = child<BurbText>(s.window.get(), "videoTitle");
        QCOMPARE(title->fullText(), QStringLiteral("Лягушки поют"));
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(shownText(s.window.get(), "videoChannel"), QStringLiteral("Пруд"));
    }

    void longTextsAreShortenedInTheMiddle()
    {
        WindowFixture s;
        // 7 + 40 * 9 + 5 = 372 characters, with different words at the two ends so that a cut at
        // either end would be noticed.
        const QString title
            = QStringLiteral("Начало ") + QString(QStringLiteral("середина ")).repeated(40) + QStringLiteral("конец");
        QVERIFY(s.setVideo(burbtest::videoJson(QStringLiteral("dQw4w9WgXcQ"), title)));
        QVERIFY(s.hold());
        QVERIFY(s.open());
        // Starting the download puts the title into the notice and the strip; the hold keeps it
        // there.
        QVERIFY(s.startDownload());
        // The footer's notice and the strip's title keep both ends.
        for (const char *name : {"notice", "stripTitle"}) {
            auto *label = child<BurbText>(s.window.get(), name);
            // Once the layout has settled the label uses the room it has.
            QTRY_VERIFY(label->text().size() > 60);
            QVERIFY2(label->text().contains(QStringLiteral("…")), name);
            // The last word survives only if the cut is in the middle; the usual cut at the end
            // would lose it.
            QVERIFY2(label->text().endsWith(QStringLiteral("конец")), qPrintable(label->text()));
            QVERIFY(label->text().count(QLatin1Char('\n')) == 0);
            // Checked by its end, as the notice puts a prefix before the title.
            QVERIFY(label->fullText().endsWith(title));
        }
        QVERIFY(shownText(s.window.get(), "notice").startsWith(QStringLiteral("Скачивание: Начало")));
        // The video card's title wraps onto two lines at most.
        auto *videoTitle = child<BurbText>(s.window.get(), "videoTitle");
        QCOMPARE(videoTitle->text().count(QLatin1Char('\n')), 1);
    }

    void cookiesPicker()
    {
        // The browsers with a profile here come first: Chromium's folder exists.
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(".config/chromium")));
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        WindowFixture s;
        QVERIFY(s.open());
        qputenv("HOME", realHome);
        auto *picker = s.window->folderCard()->cookies();
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i)
            offered << picker->itemText(i);
        // yt-dlp reads no Safari outside macOS.
        QCOMPARE(offered,
            QStringList({"Не использовать", "Chromium", "Firefox", "Chrome", "Brave", "Edge", "Opera", "Vivaldi"}));
        QCOMPARE(picker->currentText(), QStringLiteral("Не использовать"));
        QCOMPARE(picker->width(), 150);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down); // Chromium
        QTest::keyClick(picker, Qt::Key_Down); // Firefox
        QCOMPARE(s.model->cookiesBrowser(), QStringLiteral("firefox"));
        QCOMPARE(picker->currentText(), QStringLiteral("Firefox"));
        // The controller's value decides what shows.
        s.model->setCookiesBrowser(QStringLiteral("brave"));
        QCOMPARE(picker->currentText(), QStringLiteral("Brave"));
        QVERIFY(!child<BurbText>(s.window.get(), "cookiesWord")->isVisible());
    }

    // A job given up after the same merge failure is not promised unlimited retries.
    void footnoteTellsAJobGivenUp()
    {
        WindowFixture s;
        DownloadJob given = s.job(QStringLiteral("Лягушки"), JobState::paused, 0.9);
        given.damagedPartials = true;
        given.setStatus(JobStatus(JobStatus::Kind::damaged));
        QVERIFY(s.saveJobs({given}));
        QVERIFY(s.open());
        QCOMPARE(shownText(s.window.get(), "footnote"),
            QStringLiteral("Повторы остановлены: склейка видео и звука трижды не удалась одинаково — «Начать заново» "
                           "удалит частичные файлы и скачает ролик с нуля"));
    }

    // A video that may not fit the folder is told before the start; the
    // download still starts.
    void roomIsToldBeforeTheStart()
    {
        constexpr qint64 MiB = 1024 * 1024;
        WindowFixture s;
        qint64 free = 80 * MiB;
        s.world.freeBytes = [&free](const QString &) { return free; };
        QVERIFY(s.setVideo(burbtest::videoJson("frog1", "Лягушки", 117 * MiB)));
        QVERIFY(s.open());
        QVERIFY(s.analyse());
        auto *warning = child<BurbText>(s.window.get(), "roomWarning");
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->fullText(), QStringLiteral("В папке свободно 80,0 МиБ, а ролику нужно около 234 МиБ — "
                                                     "освободи место, иначе загрузка остановится и подождёт его"));
        QVERIFY(s.model->canDownload());

        free = 10 * 1024 * MiB;
        s.model->setUrl(QString());
        s.model->scheduleAnalysis();
        QVERIFY(!warning->isVisible());
    }

    // Safari saved on a Mac reads as none here, and the card says why.
    void unusableCookiesBrowserReadsAsNone()
    {
        WindowFixture s;
        s.world.save({{}, s.world.defaultFolder(), QStringLiteral("safari")});
        QVERIFY(s.open());
        QCOMPARE(s.model->cookiesBrowser(), QStringLiteral("none"));
        auto *picker = s.window->folderCard()->cookies();
        QCOMPARE(picker->currentText(), QStringLiteral("Не использовать"));
        auto *word = child<BurbText>(s.window.get(), "cookiesWord");
        QVERIFY(word->isVisible());
        QCOMPARE(word->fullText(),
            QStringLiteral("yt-dlp не читает cookies Safari на этой системе — загрузка идёт без них. Выбери другой браузер."));
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        QVERIFY(!word->isVisible());
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
