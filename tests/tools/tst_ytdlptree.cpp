#include <QtTest>

#include <QProcess>

#include "Files.h"
#include "tools/YtDlpTree.h"

using namespace burb;
using namespace burbtest;

// A single-file program made as yt-dlp's release is: a "#!" line, then a
// zip of a package and its __main__.py.
class TestYtDlpTree : public QObject {
    Q_OBJECT
private slots:
    void unpackedTreeRunsTheSameProgram();
    void aReplacedFileRunsItselfUntilUnpackedAgain();
    void onlyZipsAreUnpacked();
    void aFolderOthersMayWriteIsNotUsed_data();
    void aFolderOthersMayWriteIsNotUsed();

private:
    // Builds the program from a package whose main prints `word`, the
    // arguments and where it ran from.
    QString makeProgram(const QString &word);
    static QString run(const YtDlpTree::Launch &launch, const QStringList &arguments);
    bool prepared(YtDlpTree &tree, const QString &program);

    QTemporaryDir m_dir;
};

QString TestYtDlpTree::makeProgram(const QString &word)
{
    const QString source = m_dir.filePath("source-" + word);
    QDir().mkpath(source + "/frog");
    writeFile(source + "/frog/__init__.py", "def main(argv):\n    print('" + word.toUtf8()
            + "', ' '.join(argv), 'zip' if 'zip' in type(__loader__).__name__.lower() else 'tree')\n");
    writeFile(source + "/__main__.py", "import sys\nimport frog\nfrog.main(sys.argv[1:])\n");
    const QString program = m_dir.filePath("yt-dlp");
    QFile::remove(program);
    QProcess zipapp;
    zipapp.start("python3", {"-m", "zipapp", source, "-o", program, "-p", "/usr/bin/env python3"});
    if (!zipapp.waitForFinished(30000) || zipapp.exitCode() != 0)
        return {};
    return program;
}

QString TestYtDlpTree::run(const YtDlpTree::Launch &launch, const QStringList &arguments)
{
    QProcess process;
    process.start(launch.program, launch.leading + arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool TestYtDlpTree::prepared(YtDlpTree &tree, const QString &program)
{
    QSignalSpy done(&tree, &YtDlpTree::prepared);
    tree.prepare(program, QProcessEnvironment::systemEnvironment());
    return tree.preparing() && done.wait(30000);
}

void TestYtDlpTree::unpackedTreeRunsTheSameProgram()
{
    const QString program = makeProgram("frog");
    QVERIFY(!program.isEmpty());
    QVERIFY(YtDlpTree::isZipProgram(program));
    YtDlpTree tree(m_dir.filePath("cache/yt-dlp"));
    const YtDlpTree::Launch own{program, {}};
    QCOMPARE(tree.launch(program), own);
    QCOMPARE(run(own, {"--x", "1"}), QStringLiteral("frog --x 1 zip"));

    QVERIFY(prepared(tree, program));
    const YtDlpTree::Launch unpacked = tree.launch(program);
    QCOMPARE(unpacked.program, QStringLiteral("/usr/bin/env"));
    QCOMPARE(unpacked.leading.first(), QStringLiteral("python3"));
    QVERIFY2(unpacked.leading.last().startsWith(m_dir.filePath("cache/yt-dlp/")), qPrintable(unpacked.leading.last()));
    // Imported from the compiled tree; the zip's own modules have no .py path.
    QCOMPARE(run(unpacked, {"--x", "1"}), QStringLiteral("frog --x 1 tree"));
    QVERIFY(!QDir(QFileInfo(unpacked.leading.last()).absolutePath() + "/frog/__pycache__").isEmpty());
    tree.prepare(program, QProcessEnvironment::systemEnvironment());
    QVERIFY(!tree.preparing()); // once is enough
}

// An update replaces the file: the tree of the old bytes is not the new
// program's, so the file runs itself until its own tree is made.
void TestYtDlpTree::aReplacedFileRunsItselfUntilUnpackedAgain()
{
    YtDlpTree tree(m_dir.filePath("cache2/yt-dlp"));
    const QString program = makeProgram("old");
    QVERIFY(prepared(tree, program));
    QCOMPARE(run(tree.launch(program), {}), QStringLiteral("old  tree"));

    QTest::qWait(20); // another modification time, whatever the file system's resolution
    QVERIFY(!makeProgram("new").isEmpty());
    QCOMPARE(tree.launch(program), (YtDlpTree::Launch{program, {}}));
    QCOMPARE(run(tree.launch(program), {}), QStringLiteral("new  zip"));
    QVERIFY(prepared(tree, program));
    QCOMPARE(run(tree.launch(program), {}), QStringLiteral("new  tree"));
}

void TestYtDlpTree::onlyZipsAreUnpacked()
{
    const QString script = m_dir.filePath("plain");
    writeFile(script, "#!/bin/sh\necho PK\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!YtDlpTree::isZipProgram(script));
    YtDlpTree tree(m_dir.filePath("cache3/yt-dlp"));
    tree.prepare(script, QProcessEnvironment::systemEnvironment());
    QVERIFY(!tree.preparing());
    QCOMPARE(tree.launch(script), (YtDlpTree::Launch{script, {}}));
    YtDlpTree off{QString()};
    const QString program = makeProgram("frog");
    off.prepare(program, QProcessEnvironment::systemEnvironment());
    QVERIFY(!off.preparing());
}

void TestYtDlpTree::aFolderOthersMayWriteIsNotUsed_data()
{
    QTest::addColumn<bool>("theTree");
    QTest::newRow("the folder of trees") << false;
    QTest::newRow("the tree itself") << true;
}

// Code run from a folder another user could write is theirs, not ours.
void TestYtDlpTree::aFolderOthersMayWriteIsNotUsed()
{
    QFETCH(bool, theTree);
    const QString folder = m_dir.filePath(QStringLiteral("cache-open-%1/yt-dlp").arg(theTree));
    YtDlpTree tree(folder);
    const QString program = makeProgram("frog");
    QVERIFY(prepared(tree, program));
    const QString main = tree.launch(program).leading.last();
    QVERIFY(main.endsWith("__main__.py"));
    const QString opened = theTree ? QFileInfo(main).absolutePath() : folder;
    QVERIFY(QFile::setPermissions(opened, QFile::permissions(opened) | QFileDevice::WriteOther));
    QCOMPARE(tree.launch(program), (YtDlpTree::Launch{program, {}}));
}

QTEST_GUILESS_MAIN(TestYtDlpTree)
#include "tst_ytdlptree.moc"
