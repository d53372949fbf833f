#include <QtTest>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <memory>

#include "ui/BurbAccessible.h"
#include "ui/BurbAnnouncer.h"
#include "ui/BurbButton.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbJobsStrip.h"
#include "ui/BurbProgressCard.h"
#include "ui/BurbQtTranslations.h"
#include "ui/BurbTheme.h"
#include "ui/LiquidGauge.h"
#include "ui/NoticeText.h"
#include "ui/SpokenText.h"
#include "ui/StatusText.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

Q_DECLARE_METATYPE(burb::UiLanguage)

namespace {

// Every accessibility event Qt would hand the platform, as it is sent.
struct Heard {
    QAccessible::Event type;
    QObject *object;
    QVariant value;
    QString name;
};
QList<Heard> heard;

void listen(QAccessibleEvent *event)
{
    Heard h{event->type(), event->object(), {}, {}};
    if (event->type() == QAccessible::ValueChanged)
        h.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    if (QAccessibleInterface *iface = event->accessibleInterface())
        h.name = iface->text(QAccessible::Name);
    heard << h;
}

int count(QAccessible::Event type, const QObject *object)
{
    return int(std::count_if(
        heard.begin(), heard.end(), [&](const Heard &h) { return h.type == type && h.object == object; }));
}

// The interfaces of the tree under `root`, as a screen reader walks it.
QList<QAccessibleInterface *> tree(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> all{root};
    for (qsizetype i = 0; i < all.size(); ++i) {
        QAccessibleInterface *node = all[i];
        for (int c = 0; c < node->childCount(); ++c)
            if (QAccessibleInterface *child = node->child(c))
                all << child;
    }
    return all;
}

QAccessibleInterface *of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString describe(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("?"),
            o ? o->objectName() : QString(), iface->text(QAccessible::Name));
}

// What the announcer said, in order.
struct Said {
    QStringList texts;
    QObject alive; // the listening ends with this
    explicit Said(BurbAnnouncer *announcer)
    {
        QObject::connect(announcer, &BurbAnnouncer::announced, &alive, [this](const QString &t) { texts << t; });
    }
};

QByteArray progressLine(double percent)
{
    return QStringLiteral("[download] %1% of   10.00MiB at  1.00MiB/s ETA 00:05\n").arg(percent, 5, 'f', 1).toUtf8();
}

} // namespace

// What an assistive tool does to the link field counts as the user's edit;
// what it hears follows what is shown.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        BurbTheme::apply();
        QVERIFY(installTranslations(this, UiLanguage::russian));
        QAccessible::installUpdateHandler(listen);
        // Qt passes events on only while a screen reader may listen: under
        // the AT-SPI bridge (tests/support/scripts/with-atspi.sh), once a window shows.
        QWidget probe;
        probe.show();
        QVERIFY2(waitFor([] { return QAccessible::isActive(); }), "no accessibility bridge: run under with-atspi.sh");
    }
    void init() { heard.clear(); }
    void valueSetByAssistiveToolIsAnalysed();
    void initialValueIsNotAnalysedAgain();
    void windowIsAFrame();
    void cardsAreGroupsNamedByTheirHeadings_data();
    void cardsAreGroupsNamedByTheirHeadings();
    void decorationAndEmptyLabelsAreLeftOut();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void cookiesPickerIsLabelledByItsWord();
    void allJobsButtonTellsOnlyANewText();
    void gaugeTellsEachWholePercentOnce();
    void russianPercentsTakeTheirPluralForms_data();
    void russianPercentsTakeTheirPluralForms();
    void changesAreAnnouncedOnce();
    void failureAndRetryAreAnnouncedWithTheReason();
    void progressIsAnnouncedEveryTenthAtMostEveryFiveSeconds();
    void announcementReachesToolsAsAShownNotification();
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
    QCOMPARE(NoticeText::of(f.model->analysis()),
        QStringLiteral("Вставь ссылку на YouTube — сведения появятся автоматически."));
    QCOMPARE(f.world.scheduler.pendingCount(), 0);
}

void TestAccessibility::windowIsAFrame()
{
    WindowFixture f;
    QVERIFY(f.open());
    QAccessibleInterface *window = of(f.window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Burblet"));
}

void TestAccessibility::cardsAreGroupsNamedByTheirHeadings_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("title");
    QTest::newRow("link") << "urlCard"
                          << "Ссылка на видео";
    QTest::newRow("folder") << "folderCard"
                            << "Сохранение";
    QTest::newRow("progress") << "progressCard"
                              << "Загрузка";
}

void TestAccessibility::cardsAreGroupsNamedByTheirHeadings()
{
    QFETCH(QString, card);
    QFETCH(QString, title);
    WindowFixture f;
    QVERIFY(f.open());
    auto *widget = f.window->findChild<QWidget *>(card);
    QVERIFY(widget);
    QAccessibleInterface *group = of(widget);
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), title);
    const auto labels = group->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QAccessibleInterface *heading = labels.constFirst().first;
    QCOMPARE(heading->role(), QAccessible::Heading);
    QCOMPARE(heading->text(QAccessible::Name), title);
    // The heading is in the group, where a reader finds it.
    QVERIFY(tree(group).contains(heading));
}

void TestAccessibility::decorationAndEmptyLabelsAreLeftOut()
{
    WindowFixture f;
    QVERIFY(f.open());
    const QList<QAccessibleInterface *> all = tree(of(f.window.get()));
    QStringList wrong;
    bool gauge = false;
    for (QAccessibleInterface *iface : all) {
        auto *widget = qobject_cast<QWidget *>(iface->object());
        if (!widget)
            continue;
        gauge = gauge || qobject_cast<LiquidGauge *>(widget);
        const auto *label = qobject_cast<QLabel *>(widget);
        if (BurbAccessible::isDecorative(widget) || (label && label->text().isEmpty()))
            wrong << describe(iface);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QVERIFY(gauge);
    // The frog, the busy light and the percentage beside the gauge are there
    // on screen, only not for the reader.
    for (const char *name : {"burbIcon", "busyLight", "percentLabel", "kwaBubble"}) {
        QWidget *widget = f.window->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(widget, name);
        QVERIFY2(!all.contains(of(widget)), name);
    }
}

void TestAccessibility::everyFocusableControlHasAName_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Russian") << UiLanguage::russian;
    QTest::newRow("English") << UiLanguage::english;
}

void TestAccessibility::everyFocusableControlHasAName()
{
    QFETCH(UiLanguage, language);
    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), language));
    WindowFixture f;
    QVERIFY(f.saveJobs({f.job(QStringLiteral("Frogs"), JobState::paused, 0.3, QStringLiteral("Stopped."))}));
    QVERIFY(f.open());
    QVERIFY(waitFor([&] { return f.model->jobs().size() == 1; }));
    QVERIFY(f.openJobs());
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList nameless;
    int controls = 0;
    for (QWidget *root : {static_cast<QWidget *>(f.window.get()), static_cast<QWidget *>(f.sheet())}) {
        for (QAccessibleInterface *iface : tree(of(root))) {
            const QAccessible::State state = iface->state();
            if (!state.focusable || state.invisible)
                continue;
            ++controls;
            const QString name = iface->text(QAccessible::Name);
            if (name.trimmed().isEmpty() || (language == UiLanguage::english && name.contains(cyrillic)))
                nameless << describe(iface);
        }
    }
    QVERIFY2(controls >= 8, qPrintable(QString::number(controls)));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
}

void TestAccessibility::cookiesPickerIsLabelledByItsWord()
{
    WindowFixture f;
    QVERIFY(f.open());
    auto *picker = f.window->findChild<QComboBox *>(QStringLiteral("cookiesPicker"));
    QVERIFY(picker);
    const auto labels = of(picker)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.constFirst().first->text(QAccessible::Name), QStringLiteral("Cookies:"));
    QCOMPARE(labels.constFirst().first->object(), f.window->findChild<QLabel *>(QStringLiteral("cookiesLabel")));
}

void TestAccessibility::allJobsButtonTellsOnlyANewText()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.hold());
    QVERIFY(f.world.tools.setDownloadLines(progressLine(10) + progressLine(20) + progressLine(30)));
    QVERIFY(f.open());
    QAbstractButton *all = f.window->jobsStrip()->allJobsButton();
    QVERIFY(f.startDownload());
    QVERIFY(waitFor([&] { return f.model->selectedJob() && f.model->selectedJob()->progress > 0.2; }));
    const int afterStart = count(QAccessible::NameChanged, all);
    QCOMPARE(all->text(), QStringLiteral("Все задания (1)…"));
    // Progress and status change many times; the button's words do not.
    f.model->stopDownload();
    QVERIFY(waitFor([&] { return !f.model->isBusy(); }));
    QCOMPARE(count(QAccessible::NameChanged, all), afterStart);
    QVERIFY(f.release());
    f.model->setUrl(QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa"));
    QVERIFY(f.setVideo(videoJson(QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Жабы"))));
    QVERIFY(f.analyse(QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa")));
    f.model->startNewOrResume();
    QVERIFY(waitFor([&] { return f.model->jobs().size() == 2; }));
    QCOMPARE(all->text(), QStringLiteral("Все задания (2)…"));
    QCOMPARE(count(QAccessible::NameChanged, all), afterStart + 1);
}

void TestAccessibility::gaugeTellsEachWholePercentOnce()
{
    LiquidGauge gauge;
    heard.clear();
    for (int i = 0; i <= 1000; ++i)
        gauge.setProgress(i / 10000.0); // 0 to 10 % by tenths of a percent
    gauge.setProgress(0.1);             // no new percent
    QList<int> values;
    for (const Heard &h : std::as_const(heard))
        if (h.object == &gauge && h.type == QAccessible::ValueChanged)
            values << h.value.toInt();
    QCOMPARE(values, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(count(QAccessible::NameChanged, &gauge), 0);
}

void TestAccessibility::russianPercentsTakeTheirPluralForms_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("1") << 1 << "Загружен 1 процент";
    QTest::newRow("41") << 41 << "Загружен 41 процент";
    QTest::newRow("54") << 54 << "Загружено 54 процента";
    QTest::newRow("2") << 2 << "Загружено 2 процента";
    QTest::newRow("5") << 5 << "Загружено 5 процентов";
    QTest::newRow("11") << 11 << "Загружено 11 процентов";
    QTest::newRow("12") << 12 << "Загружено 12 процентов";
    QTest::newRow("100") << 100 << "Загружено 100 процентов";
}

void TestAccessibility::russianPercentsTakeTheirPluralForms()
{
    QFETCH(int, n);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenText::loaded(n), spoken);
    QCOMPARE(SpokenText::percent(n), spoken.section(u' ', 1));
}

void TestAccessibility::changesAreAnnouncedOnce()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.open());
    Said said(f.window->announcer());
    QVERIFY(f.analyse());
    QCOMPARE(said.texts, QStringList{QStringLiteral("Ролик найден — можно скачивать: Лягушки")});
    said.texts.clear();
    QTest::mouseClick(f.button("downloadButton"), Qt::LeftButton);
    QVERIFY(f.model->isBusy());
    QVERIFY(waitFor([&] { return !f.model->isBusy(); }));
    QCOMPARE(said.texts.join(u'\n'),
        QStringList(
            {QStringLiteral("Загрузка началась: Лягушки"), StatusText::of(JobStatus(JobStatus::Kind::finished))})
            .join(u'\n'));
}

void TestAccessibility::failureAndRetryAreAnnouncedWithTheReason()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    QVERIFY(f.world.tools.setDownloadLines("ERROR: [Errno 28] No space left on device\n"));
    QVERIFY(f.world.tools.setExitCode(1));
    f.world.freeBytes = [](const QString &) { return qint64(1) << 40; }; // room again at once
    QVERIFY(f.open());
    QVERIFY(f.analyse());
    Said said(f.window->announcer());
    QTest::mouseClick(f.button("downloadButton"), Qt::LeftButton);
    QVERIFY(waitFor(
        [&] { return f.model->selectedJob() && f.model->selectedJob()->status.kind() == JobStatus::Kind::retrying; }));
    const QString all = said.texts.join(u'\n');
    QVERIFY2(said.texts.size() >= 3, qPrintable(all));
    QCOMPARE(said.texts.constFirst(), QStringLiteral("Загрузка началась: Лягушки"));
    QVERIFY2(said.texts.last().startsWith(QStringLiteral("Сбой (код 1). Новая попытка через 5 с")), qPrintable(all));
    QVERIFY2(said.texts.last().contains(QStringLiteral("нет места на диске")), qPrintable(all));
    // Said once, though the line counts down.
    f.world.scheduler.advance(2);
    QTest::qWait(50);
    QCOMPARE(said.texts.join(u'\n'), all);
}

void TestAccessibility::progressIsAnnouncedEveryTenthAtMostEveryFiveSeconds()
{
    WindowFixture f;
    QVERIFY(f.setVideo());
    // Each line waits for its file, so the test sets the pace.
    QString scenario = QStringLiteral("if [ -n \"$analysis\" ]; then answer_analysis; fi\n");
    const QList<double> steps{5, 12, 15, 23, 31, 47, 52, 64};
    for (double p : steps)
        scenario += QStringLiteral("while [ ! -e \"$base/go-%1\" ]; do sleep 0.02; done\nprintf '%2'\n")
                        .arg(p)
                        .arg(QString::fromUtf8(progressLine(p)).replace(QStringLiteral("%"), QStringLiteral("%%")));
    scenario += QStringLiteral("while [ -e \"$base/hold\" ]; do sleep 0.05; done\nwrite_output\nexit 0\n");
    f.world.tools.setScenario(scenario);
    QVERIFY(f.hold());
    QVERIFY(f.open());
    Said said(f.window->announcer());
    QVERIFY(f.startDownload());
    said.texts.clear();
    QStringList spoken;
    // Seconds between the lines, on the window's clock.
    const QList<double> gaps{0, 1, 1, 1, 5, 1, 5, 5};
    for (qsizetype i = 0; i < steps.size(); ++i) {
        f.world.scheduler.advance(gaps[i]);
        QFile go(f.world.tools.home() + QStringLiteral("/go-%1").arg(steps[i]));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        const double want = steps[i] / 100.0;
        QVERIFY2(
            waitFor([&] { return f.model->selectedJob() && std::abs(f.model->selectedJob()->progress - want) < 0.03; }),
            qPrintable(QString::number(f.model->selectedJob()->progress)));
        spoken << QString::number(BurbTheme::percent(f.model->selectedJob()->progress));
    }
    // 12 % is a new tenth; 15 the same; 23 too soon after 12; 31 is 5 s on;
    // 47 too soon; 52 and 64 are each 5 s on and in a new tenth.
    const QStringList progress = said.texts.filter(QStringLiteral("Загружен"));
    QCOMPARE(progress,
        (QStringList{SpokenText::loaded(spoken[1].toInt()), SpokenText::loaded(spoken[4].toInt()),
            SpokenText::loaded(spoken[6].toInt()), SpokenText::loaded(spoken[7].toInt())}));
}

void TestAccessibility::announcementReachesToolsAsAShownNotification()
{
    WindowFixture f;
    QVERIFY(f.open());
    BurbAnnouncer *announcer = f.window->announcer();
    QAccessibleInterface *window = of(f.window.get());
    QAccessibleInterface *notification = of(announcer);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QVERIFY(tree(window).contains(notification));
    QCOMPARE(notification->parent(), window);
    heard.clear();
    announcer->announce(QStringLiteral("Готово!"));
    QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("Готово!"));
    QCOMPARE(heard.size(), 2);
    QCOMPARE(heard[0].type, QAccessible::NameChanged);
    QCOMPARE(heard[0].name, QStringLiteral("Готово!"));
    QCOMPARE(heard[1].type, QAccessible::ObjectShow);
    QCOMPARE(heard[1].object, announcer);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
