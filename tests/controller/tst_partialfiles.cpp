#include <QtTest>

#include "controller/PartialFiles.h"

using namespace burb;

class TestPartialFiles : public QObject {
    Q_OBJECT
private slots:
    void findsOnlyThisJobsUnfinishedFiles();
    void startingOverTakesOnlyWhatYtDlpMade();
    void afterAKillOnlyTheFragmentsGo();
    void removeFragmentTakesOnlyThatFragment();
    void brokenStreamGoesOnlyWhenFragmented_data();
    void brokenStreamGoesOnlyWhenFragmented();
};

void TestPartialFiles::findsOnlyThisJobsUnfinishedFiles()
{
    QTemporaryDir dir;
    const QString base = "Лягушки [a*] [frog1]";
    // Covers a stream's partial file, its .ytdl state file, fragments with and without their own
    // .part ending, and a partial merged file.
    const QStringList partial{base + ".f0.mp4.part", base + ".f0.mp4.ytdl", base + ".f0.mp4.part-Frag3",
        base + ".f0.mp4.part-Frag4.part", base + ".mkv.part"};
    // Near misses that must survive: finished files of the same job, another video's partial file,
    // an unrelated .ytdl file, and a name where the base is followed by "x" instead of a dot.
    const QStringList kept{
        base + ".f1.m4a", base + ".mkv", "Лягушки [a*] [frog2].f0.mp4.part", "other.ytdl", base + "x.part"};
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

    // The return value is the number of files deleted, here all five.
    QCOMPARE(PartialFiles::remove(dir.path(), base), partial.size());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList keptSorted = kept;
    keptSorted.sort();
    QCOMPARE(left, keptSorted);
}

// «Начать заново» removes what yt-dlp made for the job, and nothing the user
// keeps beside it under the same name.
void TestPartialFiles::startingOverTakesOnlyWhatYtDlpMade()
{
    QTemporaryDir dir;
    const QString base = "Лягушки [frog1]";
    const QStringList made{base + ".f137.mp4", base + ".f251.webm", base + ".f137.mp4.part", base + ".f137.mp4.ytdl",
        base + ".f137.mp4.part-Frag3", base + ".temp.mkv", base + ".mkv.part"};
    const QStringList kept{base + ".ru.vtt", base + ".webp", base + ".info.json", base + ".mp4", "Другое [x].f1.mp4"};
    for (const QString &name : made + kept) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(PartialFiles::removeAllButFinished(dir.path(), base), made.size());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

// After a kill the fragments in flight go; each stream's .part and .ytdl stay,
// so the download continues from them.
void TestPartialFiles::afterAKillOnlyTheFragmentsGo()
{
    QTemporaryDir dir;
    const QString base = "Лягушки [frog1]";
    const QStringList fragments{base + ".f140.m4a.part-Frag5", base + ".f140.m4a.part-Frag6.part"};
    const QStringList kept{base + ".f140.m4a.part", base + ".f140.m4a.ytdl", base + ".f137.mp4", "Другое [x].f1.m4a.part-Frag2"};
    for (const QString &name : fragments + kept) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(PartialFiles::removeFragments(dir.path(), base), fragments.size());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

// A stuck fragment goes with its own partial file, and nothing else does.
void TestPartialFiles::removeFragmentTakesOnlyThatFragment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stream = dir.path() + "/Лягушки [frog1].f0.mp4";
    // Fragments 17 and 70 both contain the digit 7, so the number has to match as a whole and not
    // as a prefix or suffix.
    const QStringList names{".part", ".ytdl", ".part-Frag7", ".part-Frag7.part", ".part-Frag17", ".part-Frag70.part"};
    for (const QString &name : names) {
        QFile file(stream + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    PartialFiles::removeFragment(stream, 7);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    // The stream's own .part and .ytdl files stay, so only fragment 7 is lost and the rest of the
    // progress is kept.
    QCOMPARE(left,
        (QStringList{"Лягушки [frog1].f0.mp4.part", "Лягушки [frog1].f0.mp4.part-Frag17",
            "Лягушки [frog1].f0.mp4.part-Frag70.part", "Лягушки [frog1].f0.mp4.ytdl"}));
}

void TestPartialFiles::brokenStreamGoesOnlyWhenFragmented_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("left");
    // Added to the first row's files and expected back untouched, although this stream has a .ytdl
    // file too.
    const QStringList audio{"a [x].f1.m4a.part", "a [x].f1.m4a.ytdl"};
    // The video stream was being written; the audio is another stream.
    QTest::newRow("fragmented: the stream starts over")
        << QStringList{"a [x].f0.mp4.part", "a [x].f0.mp4.ytdl", "a [x].f0.mp4.part-Frag3", "a [x].f0.mp4.part-Frag4.part"}
               + audio
        << audio;
    // No .ytdl file lies beside the partial file, so the stream counts as not fragmented and its
    // data is kept.
    QTest::newRow("plain: resumes from its size") << QStringList{"a [x].f0.mp4.part", "a [x].f1.m4a"}
                                                  << QStringList{"a [x].f0.mp4.part", "a [x].f1.m4a"};
    // The .ytdl file makes this stream fragmented, so deletion does happen, yet ".partial
    // notes.txt" must not be taken for a ".part" file.
    QTest::newRow("a name that only begins alike stays")
        << QStringList{"a [x].f0.mp4.ytdl", "a [x].f0.mp4.partial notes.txt"} << QStringList{"a [x].f0.mp4.partial notes.txt"};
}

void TestPartialFiles::brokenStreamGoesOnlyWhenFragmented()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : files) {
        QFile file(dir.path() + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The path names the stream without a .part or .ytdl ending; the files to delete are derived
    // from it.
    PartialFiles::removeBrokenStream(dir.path() + "/a [x].f0.mp4");
    QStringList now = QDir(dir.path()).entryList(QDir::Files);
    now.sort();
    // The row lists its files in no particular order, so both sides are sorted before they are
    // compared.
    left.sort();
    QCOMPARE(now, left);
}

QTEST_GUILESS_MAIN(TestPartialFiles)
#include "tst_partialfiles.moc"
