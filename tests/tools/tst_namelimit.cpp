#include <QtTest>

#include <sys/statvfs.h>

#include "tools/NameLimit.h"

using namespace burb;

class TestNameLimit : public QObject {
    Q_OBJECT
private slots:
    // A folder not made yet is judged by the one it will be made in.
    void readAtTheNearestFolderThatExists()
    {
        QTemporaryDir dir;
        struct statvfs info {};
        QVERIFY(::statvfs(QFile::encodeName(dir.path()).constData(), &info) == 0);
        QCOMPARE(NameLimit::of(dir.path()), int(info.f_namemax));
        QCOMPARE(NameLimit::of(dir.filePath("not/made/yet")), int(info.f_namemax));
        QCOMPARE(NameLimit::of(QString()), NameLimit::of(QDir::currentPath()));
    }
};

QTEST_GUILESS_MAIN(TestNameLimit)
#include "tst_namelimit.moc"
