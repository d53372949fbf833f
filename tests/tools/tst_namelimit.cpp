#include <QtTest>

#include <QStorageInfo>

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
        // The folder's own file system decides how names are counted.
        const FileName::NameRoom room = NameLimit::roomOf(dir.filePath("not/made/yet"));
        QCOMPARE(room, NameLimit::roomFor(QStorageInfo(dir.path()).fileSystemType(), int(info.f_namemax)));
    }

    void countedByTheFileSystemType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("nameMax"); // what statvfs says
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("units"); // 0: no limit in UTF-16 units
        QTest::newRow("ext4") << QByteArray("ext4") << 255 << 255 << 0;
        QTest::newRow("btrfs") << QByteArray("btrfs") << 255 << 255 << 0;
        QTest::newRow("eCryptfs") << QByteArray("ecryptfs") << 143 << 143 << 0;
        QTest::newRow("tmpfs") << QByteArray("tmpfs") << 255 << 255 << 0;
        QTest::newRow("FAT") << QByteArray("vfat") << 1530 << 1530 << 255;
        QTest::newRow("FAT, old name") << QByteArray("msdos") << 72 << 765 << 255;
        QTest::newRow("exFAT") << QByteArray("exfat") << 1530 << 1530 << 255;
        // 255 Japanese characters (765 bytes) make a name there.
        QTest::newRow("NTFS") << QByteArray("ntfs3") << 255 << 765 << 255;
        QTest::newRow("ntfs-3g or exfat-fuse") << QByteArray("fuseblk") << 255 << 765 << 255;
        QTest::newRow("a FUSE exFAT by subtype") << QByteArray("fuse.exfat") << 1530 << 1530 << 255;
        QTest::newRow("another FUSE") << QByteArray("fuse.sshfs") << 255 << 255 << 0;
        QTest::newRow("unknown") << QByteArray() << 255 << 255 << 0;
    }

    void countedByTheFileSystemType()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, nameMax);
        QFETCH(int, bytes);
        QFETCH(int, units);
        const FileName::NameRoom room = NameLimit::roomFor(type, nameMax);
        QCOMPARE(room.bytes, bytes);
        QCOMPARE(room.units, units);
    }
};

QTEST_GUILESS_MAIN(TestNameLimit)
#include "tst_namelimit.moc"
