/*
 * Checks how a finished download is found in a folder by its base name. A data row lists the files
 * to create in a fresh temporary folder and the one expected back, where an empty name means that
 * no file qualifies.
 */
#include <QtTest>

#include "controller/OutputFile.h"

using namespace burb;

class TestOutputFile : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
};

void TestOutputFile::find_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    // Brackets, the star and the question mark are wildcard characters, so the base must be
    // matched literally: as a pattern, "[frog1]" would stand for a single character.
    const QString base = "Лягушки [a*b?] [frog1]";
    QTest::newRow("merged") << QStringList{base + ".mkv"} << base + ".mkv";
    QTest::newRow("single stream download") << QStringList{base + ".webm"} << base + ".webm";
    QTest::newRow("partial") << QStringList{base + ".mkv.part", base + ".f137.mp4.part", base + ".f137.mp4.ytdl"}
                             << QString();
    // These names also start with the base and a dot, but the extra part before the extension
    // marks them as intermediate.
    QTest::newRow("merge under way") << QStringList{base + ".temp.mkv", base + ".f137.mp4", base + ".f140.m4a"}
                                     << QString();
    QTest::newRow("another video") << QStringList{"Лягушки [x] [frog2].mkv", base + "x.mkv"} << QString();
    QTest::newRow("no extension") << QStringList{base + ".", base} << QString();
    QTest::newRow("beside partial files") << QStringList{base + ".f140.m4a.part", base + ".mkv"} << base + ".mkv";
    QTest::newRow("nothing") << QStringList{} << QString();
}

void TestOutputFile::find()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const auto result = OutputFile::find(dir.path(), "Лягушки [a*b?] [frog1]");
    QCOMPARE(result.value_or(QString()), found.isEmpty() ? QString() : dir.filePath(found));
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
