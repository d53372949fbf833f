#include <QtTest>

#include "Files.h"
#include "controller/FolderMaker.h"
#include "controller/StateLoader.h"
#include "model/StateStore.h"

using namespace burb;
using namespace burbtest;

class TestStateLoader : public QObject {
    Q_OBJECT
private slots:
    // A hand-edited file with a title of megabytes: cut before the window sees it.
    void overlongTextsAreCut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.json");
        DownloadJob job = makeJob("frog1");
        job.title = QString(2'000'000, QLatin1Char('x'));
        job.lastMessage = QString::fromUtf16(u"🐸").repeated(5000);
        DownloadJob plain = makeJob("frog2");
        QVERIFY(StateStore::save(PersistedData{{job, plain}, "/tmp", "none"}, path).ok());
        const StateLoader::Loaded loaded = StateLoader::Loaded::read(path);
        QVERIFY(loaded.data);
        const DownloadJob &cut = loaded.data->jobs.at(0);
        QCOMPARE(cut.title, QString(StateLoader::Loaded::longestText, QLatin1Char('x')) + QStringLiteral("…"));
        QCOMPARE(cut.lastMessage, QString::fromUtf16(u"🐸").repeated(StateLoader::Loaded::longestText) + QStringLiteral("…"));
        QCOMPARE(loaded.data->jobs.at(1).title, plain.title);
    }

    // A path the system cannot take is told as such, not as a folder that failed.
    void aFolderPathTooLongIsSaidSo()
    {
        const QString deep = QStringLiteral("/tmp/") + QString(5000, QLatin1Char('d'));
        const auto problem = makeFolder(deep);
        QVERIFY(problem);
        QCOMPARE(problem->kind, FolderProblem::Kind::tooLong);
    }
};

QTEST_GUILESS_MAIN(TestStateLoader)
#include "tst_stateloader.moc"
