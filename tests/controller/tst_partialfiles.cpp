#include <QtTest>

#include "PartialFiles.h"

using namespace burb;

class TestPartialFiles : public QObject {
    Q_OBJECT
private slots:
    void findsOnlyThisJobsUnfinishedFiles();
    void writeFailures_data();
    void writeFailures();
};

void TestPartialFiles::findsOnlyThisJobsUnfinishedFiles()
{
    QTemporaryDir dir;
    const QString base = "Лягушки [a*] [frog1]";
    const QStringList partial{base + ".f0.mp4.part", base + ".f0.mp4.ytdl", base + ".f0.mp4.part-Frag3",
                              base + ".f0.mp4.part-Frag4.part", base + ".mkv.part"};
    const QStringList kept{base + ".f1.m4a", base + ".mkv", "Лягушки [a*] [frog2].f0.mp4.part", "other.ytdl",
                           base + "x.part"};
    for (const QString &name : partial + kept) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList found = PartialFiles::find(dir.path(), base);
    found.sort();
    QStringList expected;
    for (const QString &name : partial)
        expected << dir.filePath(name);
    expected.sort();
    QCOMPARE(found, expected);

    QCOMPARE(PartialFiles::remove(dir.path(), base), partial.size());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList keptSorted = kept;
    keptSorted.sort();
    QCOMPARE(left, keptSorted);
}

void TestPartialFiles::writeFailures_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("write");
    QTest::newRow("full disk") << "ERROR: unable to write data: [Errno 28] No space left on device" << true;
    QTest::newRow("size limit") << "ERROR: unable to download video data: [Errno 27] File too large" << true;
    QTest::newRow("quota") << "ERROR: [Errno 122] Disk quota exceeded" << true;
    QTest::newRow("network") << "ERROR: unable to download video data: HTTP Error 403: Forbidden" << false;
    QTest::newRow("none") << "" << false;
}

void TestPartialFiles::writeFailures()
{
    QFETCH(QString, line);
    QFETCH(bool, write);
    QCOMPARE(PartialFiles::isWriteFailure(line), write);
}

QTEST_GUILESS_MAIN(TestPartialFiles)
#include "tst_partialfiles.moc"
