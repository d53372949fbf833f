/*
 * Checks where command-line tools are looked up, and which environment and arguments are built for
 * running them. The lookup tests work on a temporary root: init() makes a new one with an empty
 * home and five bin folders, layOut() fills it from short text entries, and context() points the
 * lookup there instead of at the real system. Data rows are written before that root is known, so
 * they use "@" in paths and abs() puts the real root in. The environment tests need no files and
 * use the real folder names, since only the resulting text matters.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "tools/ToolPaths.h"

using namespace burb;

namespace {

// The stand-ins for the five well-known folders, in their order.
const QStringList kBinNames = {"opt-local", "usr-local", "homebrew", "usr-bin", "bin"};

} // namespace

class TestToolPaths : public QObject {
    Q_OBJECT
private slots:
    void init();

    void binsInOrder();
    void systemContext();

    void find_data();
    void find();
    void findSearchesAfresh();

    void environment_data();
    void environment();
    void environmentKeepsTheRest();

    void runtimeArgs_data();
    void runtimeArgs();

private:
    // "@" stands for the temporary root.
    QString abs(const QString &relative) const { return QString(relative).replace(QLatin1Char('@'), m_root); }
    // Lays out files from entries "x path" (executable), "r path" (not
    // executable), "d path" (folder), "l path -> target" (symbolic link).
    bool layOut(const QStringList &entries);
    // An invalid path leaves PATH out altogether, which is not the same as an empty one. binSuffix
    // is appended to each bin folder, so "/" yields folders with a trailing slash.
    ToolPaths::Context context(const QVariant &path, const QString &binSuffix = {}) const;

    // Held by pointer so that init() can replace it: destroying the old object deletes that test's
    // files. m_root is its path and has to be set before abs(), layOut() or context() is used.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void TestToolPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    // The folders exist but are empty, so a tool is found only where a test has put it.
    QVERIFY(QDir().mkpath(m_root + "/home/.local/bin"));
    for (const QString &name : kBinNames)
        QVERIFY(QDir().mkpath(m_root + '/' + name));
}

// Works through the entries in order and stops at the first failure, leaving what was already
// made. Parent folders are created as needed, so entries can name new ones such as real/ or
// extra/.
bool TestToolPaths::layOut(const QStringList &entries)
{
    for (const QString &entry : entries) {
        // The kind is one letter followed by a space: "x usr-bin/ffmpeg" gives "x" and
        // "usr-bin/ffmpeg".
        const QString kind = entry.left(1);
        QString rest = entry.mid(2);
        if (kind == "l") {
            const QStringList parts = rest.split(" -> ");
            const QString link = m_root + '/' + parts.at(0);
            QDir().mkpath(QFileInfo(link).path());
            // The first argument is what the link points to, the second the link itself. The
            // target need not exist, which is how the dangling link is made.
            if (!QFile::link(m_root + '/' + parts.at(1), link))
                return false;
            continue;
        }
        const QString path = m_root + '/' + rest;
        if (kind == "d") {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\n");
        file.close();
        // Permissions are set outright rather than left to the umask, so an "r" file is sure to
        // have no execute bit.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (kind == "x")
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!file.setPermissions(permissions))
            return false;
    }
    return true;
}

ToolPaths::Context TestToolPaths::context(const QVariant &path, const QString &binSuffix) const
{
    ToolPaths::Context result;
    result.home = m_root + "/home";
    for (const QString &name : kBinNames)
        result.bins << m_root + '/' + name + binSuffix;
    // Deliberately differs from result.home: a lookup that took the home folder from the
    // environment would miss the files laid out there.
    result.environment.insert("HOME", "/somewhere/else");
    if (path.isValid())
        result.environment.insert("PATH", abs(path.toString()));
    return result;
}

// The order is part of the contract, since an earlier folder wins in a lookup; so the list is
// written out in full.
void TestToolPaths::binsInOrder()
{
    QCOMPARE(
        ToolPaths::bins(), (QStringList{"/opt/local/bin", "/usr/local/bin", "/opt/homebrew/bin", "/usr/bin", "/bin"}));
}

void TestToolPaths::systemContext()
{
    const auto system = ToolPaths::Context::system();
    QCOMPARE(system.home, QDir::homePath());
    QCOMPARE(system.bins, ToolPaths::bins());
    QStringList mine = QProcessEnvironment::systemEnvironment().toStringList();
    QStringList theirs = system.environment.toStringList();
    // Both lists are sorted because only the content matters, not the order in which the variables
    // are listed.
    mine.sort();
    theirs.sort();
    QCOMPARE(theirs, mine);
}

// Rows cover the search order first (per-user folder, fixed bins, then PATH), then how folder
// names are joined, and last what counts as a usable tool.
void TestToolPaths::find_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QVariant>("path"); // the app's PATH; invalid when it has none
    QTest::addColumn<QString>("binSuffix");
    QTest::addColumn<QString>("expected"); // empty: not found

    const QVariant noPath;
    QTest::newRow("per-user folder beats homebrew")
        << QStringList{"x home/.local/bin/yt-dlp", "x homebrew/yt-dlp"} << noPath << ""
        << "@/home/.local/bin/yt-dlp";
    QTest::newRow("/usr/local/bin beats homebrew")
        << QStringList{"x homebrew/yt-dlp", "x usr-local/yt-dlp"} << noPath << ""
        << "@/usr-local/yt-dlp";
    QTest::newRow("MacPorts folder comes first of the bins")
        << QStringList{"x bin/yt-dlp", "x opt-local/yt-dlp", "x usr-bin/yt-dlp"} << noPath << ""
        << "@/opt-local/yt-dlp";
    // The same name in both places: PATH is only asked once the fixed folders have nothing.
    QTest::newRow("bins beat the app's PATH")
        << QStringList{"x extra/yt-dlp", "x bin/yt-dlp"} << QVariant("@/extra") << ""
        << "@/bin/yt-dlp";
    // A PATH folder that does not exist is passed by without ending the search.
    QTest::newRow("found only through the app's PATH")
        << QStringList{"x extra/yt-dlp"} << QVariant("/nonexistent:@/extra") << ""
        << "@/extra/yt-dlp";
    // The PATH order is the reverse of the order in which the files are laid out, so the result
    // can only come from PATH.
    QTest::newRow("first PATH entry wins")
        << QStringList{"x one/yt-dlp", "x two/yt-dlp"} << QVariant("@/two:@/one") << ""
        << "@/two/yt-dlp";
    // Shells read an empty PATH entry as the current folder; the lookup must not. Only "@/extra/"
    // is left, and its slash must not give "extra//yt-dlp".
    QTest::newRow("empty PATH entries dropped, trailing slash not doubled")
        << QStringList{"x extra/yt-dlp"} << QVariant("::@/extra/::") << ""
        << "@/extra/yt-dlp";
    QTest::newRow("trailing slash on a bin folder not doubled") << QStringList{"x homebrew/yt-dlp"} << noPath << "/"
                                                                << "@/homebrew/yt-dlp";
    // The file is the one found through PATH above; without PATH nothing leads to it.
    QTest::newRow("no PATH: only the fixed folders") << QStringList{"x extra/yt-dlp"} << noPath << ""
                                                     << "";
    // A useless match does not end the search: two candidates earlier in the order are skipped
    // before usr-bin gives the answer.
    QTest::newRow("not executable is passed over")
        << QStringList{"r home/.local/bin/yt-dlp", "r usr-local/yt-dlp", "x usr-bin/yt-dlp"} << noPath << ""
        << "@/usr-bin/yt-dlp";
    QTest::newRow("a folder of that name is passed over")
        << QStringList{"d home/.local/bin/yt-dlp", "x bin/yt-dlp"} << noPath << ""
        << "@/bin/yt-dlp";
    // The result names the link, not real/tool. runtimeArgs() depends on this when it derives the
    // ffmpeg folder.
    QTest::newRow("link to an executable counts, path kept as found")
        << QStringList{"x real/tool", "l home/.local/bin/yt-dlp -> real/tool", "x bin/yt-dlp"} << noPath << ""
        << "@/home/.local/bin/yt-dlp";
    QTest::newRow("dangling link is passed over")
        << QStringList{"l home/.local/bin/yt-dlp -> real/missing", "x bin/yt-dlp"} << noPath << ""
        << "@/bin/yt-dlp";
    // Links are judged by what they lead to, so a folder or a file without execute permission
    // behind one is no match.
    QTest::newRow("link to a folder is passed over")
        << QStringList{"d real/dir", "l usr-local/yt-dlp -> real/dir", "x bin/yt-dlp"} << noPath << ""
        << "@/bin/yt-dlp";
    QTest::newRow("link to a non-executable file is passed over")
        << QStringList{"r real/tool", "l usr-local/yt-dlp -> real/tool"} << noPath << ""
        << "";
    QTest::newRow("other names do not match")
        << QStringList{"x usr-bin/yt-dlp2", "x usr-bin/yt", "x usr-bin/YT-DLP"} << noPath << ""
        << "";
    QTest::newRow("nothing anywhere") << QStringList{} << QVariant("@/extra") << ""
                                      << "";
}

void TestToolPaths::find()
{
    QFETCH(QStringList, files);
    QFETCH(QVariant, path);
    QFETCH(QString, binSuffix);
    QFETCH(QString, expected);

    QVERIFY(layOut(files));
    const auto found = ToolPaths::find("yt-dlp", context(path, binSuffix));
    // On an unexpected match the message shows the path that was found.
    if (expected.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    } else {
        QVERIFY(found);
        QCOMPARE(*found, abs(expected));
    }
}

// One context serves all the lookups while the files change, so a remembered result would show up
// as a stale path: the tool appears, is outranked by the per-user copy, and comes back when that
// copy is removed.
void TestToolPaths::findSearchesAfresh()
{
    const auto ctx = context(QVariant());
    QVERIFY(!ToolPaths::find("ffmpeg", ctx));
    QVERIFY(layOut({"x usr-bin/ffmpeg"}));
    QCOMPARE(ToolPaths::find("ffmpeg", ctx).value_or(QString()), m_root + "/usr-bin/ffmpeg");
    QVERIFY(layOut({"x home/.local/bin/ffmpeg"}));
    QCOMPARE(ToolPaths::find("ffmpeg", ctx).value_or(QString()), m_root + "/home/.local/bin/ffmpeg");
    QVERIFY(QFile::remove(m_root + "/home/.local/bin/ffmpeg"));
    QCOMPARE(ToolPaths::find("ffmpeg", ctx).value_or(QString()), m_root + "/usr-bin/ffmpeg");
}

// The expected PATH is the five folders, a colon and then the app's own PATH as it was.
void TestToolPaths::environment_data()
{
    QTest::addColumn<QVariant>("appPath"); // invalid: the app has no PATH
    QTest::addColumn<QString>("expected");

    const QString five = "/opt/local/bin:/usr/local/bin:/opt/homebrew/bin:/usr/bin:/bin";
    // The colon is added even when there is nothing to follow it, so a missing and an empty PATH
    // give the same result.
    QTest::newRow("no PATH: trailing colon") << QVariant() << five + ":";
    QTest::newRow("empty PATH") << QVariant(QString("")) << five + ":";
    QTest::newRow("usual PATH listed again after the bins") << QVariant("/usr/bin:/bin") << five + ":/usr/bin:/bin";
    // Nothing is tidied here, unlike in the lookup: the joining colon plus "::/x//:y" gives
    // ":::/x//:y".
    QTest::newRow("odd PATH passed verbatim") << QVariant("::/x//:y") << five + ":::/x//:y";
}

void TestToolPaths::environment()
{
    QFETCH(QVariant, appPath);
    QFETCH(QString, expected);

    ToolPaths::Context ctx;
    ctx.home = m_root + "/home";
    ctx.bins = ToolPaths::bins();
    if (appPath.isValid())
        ctx.environment.insert("PATH", appPath.toString());
    const QProcessEnvironment env = ToolPaths::environment(ctx);
    QCOMPARE(env.value("PATH"), expected);
    // The lookup searches the per-user folder, but it is not added to the PATH handed on.
    QVERIFY(!env.value("PATH").contains(".local"));
    QCOMPARE(env.value("PYTHONUNBUFFERED"), QString("1"));
    // Just PATH and PYTHONUNBUFFERED: nothing is taken from the test's own process, and the
    // context's home does not become a variable.
    QCOMPARE(env.keys().size(), 2);
}

void TestToolPaths::environmentKeepsTheRest()
{
    ToolPaths::Context ctx;
    ctx.home = m_root + "/home";
    ctx.bins = ToolPaths::bins();
    ctx.environment.insert("PATH", "/usr/bin");
    // Set to another value on purpose, to show that it is overridden and not merely filled in when
    // missing.
    ctx.environment.insert("PYTHONUNBUFFERED", "0");
    ctx.environment.insert("LANG", "ru_RU.UTF-8");
    // A variable that is set but empty must stay set; the contains() check below tells it from one
    // that was dropped.
    ctx.environment.insert("EMPTY", "");
    ctx.environment.insert("SPACED", " a = b ");

    const QProcessEnvironment env = ToolPaths::environment(ctx);
    QCOMPARE(env.value("PYTHONUNBUFFERED"), QString("1"));
    QCOMPARE(env.value("LANG"), QString("ru_RU.UTF-8"));
    QVERIFY(env.contains("EMPTY"));
    QCOMPARE(env.value("EMPTY"), QString(""));
    QCOMPARE(env.value("SPACED"), QString(" a = b "));
    // The same five names that went in, as the two that are written were already there.
    QCOMPARE(env.keys().size(), 5);
    // The context's own environment is left as it was.
    QCOMPARE(ctx.environment.value("PYTHONUNBUFFERED"), QString("0"));
    QCOMPARE(ctx.environment.value("PATH"), QString("/usr/bin"));
}

void TestToolPaths::runtimeArgs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("binSuffix");
    QTest::addColumn<QStringList>("expected");

    // A deno without execute permission and a folder named ffmpeg count as absent.
    // --remote-components does not depend on either tool and stays.
    QTest::newRow("neither deno nor ffmpeg") << QStringList{"x usr-bin/yt-dlp", "r usr-bin/deno", "d bin/ffmpeg"} << ""
                                             << QStringList{"--remote-components", "ejs:github"};
    // deno is passed as its full path behind "deno:", ffmpeg as the folder that holds it. The
    // order of the options is compared too.
    QTest::newRow("both") << QStringList{"x home/.local/bin/deno", "x usr-bin/ffmpeg"} << ""
                          << QStringList{"--js-runtimes", "deno:@/home/.local/bin/deno", "--remote-components",
                                 "ejs:github", "--ffmpeg-location", "@/usr-bin"};
    QTest::newRow("only deno") << QStringList{"x homebrew/deno"} << ""
                               << QStringList{
                                      "--js-runtimes", "deno:@/homebrew/deno", "--remote-components", "ejs:github"};
    // The bin folder is given as "usr-local/", yet the argument must come out without the slash.
    QTest::newRow("only ffmpeg, folder without trailing slash")
        << QStringList{"x usr-local/ffmpeg"} << "/"
        << QStringList{"--remote-components", "ejs:github", "--ffmpeg-location", "@/usr-local"};
    // Taking the folder of the resolved file would give "@/real" instead.
    QTest::newRow("ffmpeg through a link: the link's folder")
        << QStringList{"x real/ffmpeg", "l home/.local/bin/ffmpeg -> real/ffmpeg", "x bin/deno"} << ""
        << QStringList{"--js-runtimes", "deno:@/bin/deno", "--remote-components", "ejs:github", "--ffmpeg-location",
               "@/home/.local/bin"};
}

void TestToolPaths::runtimeArgs()
{
    QFETCH(QStringList, files);
    QFETCH(QString, binSuffix);
    QFETCH(QStringList, expected);

    QVERIFY(layOut(files));
    // QFETCH made a local copy, so it can be changed in place. The "@" is replaced wherever it
    // stands, also in the middle as in "deno:@/bin/deno".
    for (QString &item : expected)
        item = abs(item);
    QCOMPARE(ToolPaths::runtimeArgs(context(QVariant(), binSuffix)), expected);
}

QTEST_GUILESS_MAIN(TestToolPaths)
#include "tst_toolpaths.moc"
