#include <QtTest>

#include <QAbstractItemView>

#include <memory>

#include "WindowFixture.h"
#include "model/StateStore.h"
#include "ui/BurbJobsModel.h"
#include "ui/BurbJobsSheet.h"
#include "ui/BurbQtTranslations.h"
#include "ui/BurbText.h"
#include "ui/StatusText.h"

using namespace burb;
using burbtest::WindowFixture;

Q_DECLARE_METATYPE(burb::UiLanguage)

// A job keeps what it is doing, not the words of the language it was saved
// in: a job stopped under one language reads in the language of the next start.
class TestStatusLanguage : public QObject {
    Q_OBJECT
private slots:
    void aStoppedJobReadsInTodaysLanguage_data();
    void aStoppedJobReadsInTodaysLanguage();
};

void TestStatusLanguage::aStoppedJobReadsInTodaysLanguage_data()
{
    QTest::addColumn<UiLanguage>("savedIn");
    QTest::addColumn<UiLanguage>("shownIn");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("shown");
    const QString russian = QStringLiteral("Остановлено. Частичные файлы сохранены.");
    const QString english = QStringLiteral("Stopped. Partial files kept.");
    QTest::newRow("English, then Russian") << UiLanguage::english << UiLanguage::russian << english << russian;
    QTest::newRow("Russian, then English") << UiLanguage::russian << UiLanguage::english << russian << english;
}

void TestStatusLanguage::aStoppedJobReadsInTodaysLanguage()
{
    QFETCH(UiLanguage, savedIn);
    QFETCH(UiLanguage, shownIn);
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    WindowFixture s;
    DownloadJob job = s.job(QStringLiteral("Лягушки"), JobState::paused, 0.4);
    job.setStatus(JobStatus(JobStatus::Kind::stopped));
    {
        // The earlier start, as the app saves: the status, and its words for older readers.
        const auto owner = std::make_unique<QObject>();
        QVERIFY(installTranslations(owner.get(), savedIn));
        const StatusWords words = [](const JobStatus &status) { return StatusText::of(status); };
        QVERIFY(StateStore::save({{job}, s.world.defaultFolder(), "none"}, s.world.statePath(), words).ok());
        QFile file(s.world.statePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(saved.toUtf8()));
    }

    const auto owner = std::make_unique<QObject>();
    QVERIFY(installTranslations(owner.get(), shownIn));
    QVERIFY(s.open({}, WindowFixture::Show::no));
    QTRY_COMPARE(s.model->jobs().size(), 1);
    auto *message = s.window->findChild<BurbText *>(QStringLiteral("jobMessage"));
    QVERIFY(message);
    QTRY_COMPARE(message->fullText(), shown);
    QVERIFY(s.openJobs());
    auto *list = s.sheet()->findChild<QAbstractItemView *>();
    QVERIFY(list);
    QCOMPARE(list->model()->index(0, 0).data(BurbJobsModel::MessageRole).toString(), shown);
}

QTEST_MAIN(TestStatusLanguage)
#include "tst_statuslanguage.moc"
