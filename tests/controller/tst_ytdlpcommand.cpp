#include <QtTest>

#include "controller/YtDlpCommand.h"

using namespace burb;

namespace {

DownloadJob job(
    const QString &folder, const QString &outputBase, qint64 fragments, const QString &cookies = QStringLiteral("none"))
{
    DownloadJob j;
    j.id = QUuid::createUuid();
    j.url = QStringLiteral("https://youtu.be/frog1");
    j.folderPath = folder;
    j.outputBase = outputBase;
    j.concurrentFragments = fragments;
    j.cookiesBrowser = cookies;
    return j;
}

// Takes the argument after the first occurrence of the option. An option that is absent, or stands
// last with nothing after it, gives "<missing>", so the comparison fails with readable text
// instead of an index out of range.
QString valueAfter(const QStringList &args, const QString &option)
{
    const qsizetype at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("<missing>");
}

} // namespace

class TestYtDlpCommand : public QObject {
    Q_OBJECT
private slots:
    void pathsAndTemplate_data();
    void pathsAndTemplate();
    void fragmentsClamped_data();
    void fragmentsClamped();
    void cookiesAndLinkLast();
    void environmentDefinesTheDollar();
    void toolPathsSurviveTheExpansion();
};

void TestYtDlpCommand::pathsAndTemplate_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("outputBase");
    QTest::addColumn<QString>("paths");
    QTest::addColumn<QString>("output");

    QTest::newRow("plain") << "/home/u/Видео"
                           << "Лягушки [frog1]"
                           << "/home/u/Видео"
                           << "Лягушки [frog1].%(ext)s";
    // The percent sign is doubled in the output template alone, because yt-dlp reads % there as
    // the start of a field; the folder keeps its single one.
    QTest::newRow("percent") << "/tmp/100%"
                             << "100% лягушек [frog1]"
                             << "/tmp/100%"
                             << "100%% лягушек [frog1].%(ext)s";
    QTest::newRow("variable in title") << "/tmp/d"
                                       << "How to set $PATH on Linux [x]"
                                       << "/tmp/d"
                                       << "How to set ${BURBLET_DOLLAR}PATH on Linux [x].%(ext)s";
    // Each dollar is replaced on its own, whatever follows it: $$ becomes two references, and
    // ${HOME} keeps its braces behind one.
    QTest::newRow("braced and doubled") << "/tmp/a $USER dir"
                                        << "${HOME} $$ [x]"
                                        << "/tmp/a ${BURBLET_DOLLAR}USER dir"
                                        << "${BURBLET_DOLLAR}{HOME} ${BURBLET_DOLLAR}${BURBLET_DOLLAR} [x].%(ext)s";
    // The replacement has to be a single pass: only the folder's own dollar is rewritten and the
    // trailing {BURBLET_DOLLAR} stays plain text. Expanding the result once gives back
    // /tmp/${BURBLET_DOLLAR}.
    QTest::newRow("the variable's own name") << "/tmp/${BURBLET_DOLLAR}"
                                             << "a [x]"
                                             << "/tmp/${BURBLET_DOLLAR}{BURBLET_DOLLAR}"
                                             << "a [x].%(ext)s";
}

void TestYtDlpCommand::pathsAndTemplate()
{
    QFETCH(QString, folder);
    QFETCH(QString, outputBase);
    QFETCH(QString, paths);
    QFETCH(QString, output);
    const QStringList args = YtDlpCommand::download(job(folder, outputBase, 4), {});
    QCOMPARE(valueAfter(args, "--paths"), paths);
    QCOMPARE(valueAfter(args, "--output"), output);
}

void TestYtDlpCommand::fragmentsClamped_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("passed");
    QTest::newRow("zero") << qint64(0) << "1";
    QTest::newRow("negative") << qint64(-3) << "1";
    QTest::newRow("smallest") << qint64(1) << "1";
    QTest::newRow("usual") << qint64(6) << "6";
    QTest::newRow("ceiling") << qint64(16) << "16";
    QTest::newRow("above") << qint64(17) << "16";
    // Narrowed to int before the clamp, this value would turn into -1 and come out as 1 instead of
    // 16.
    QTest::newRow("huge") << std::numeric_limits<qint64>::max() << "16";
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "1";
}

void TestYtDlpCommand::fragmentsClamped()
{
    QFETCH(qint64, stored);
    QFETCH(QString, passed);
    QCOMPARE(valueAfter(YtDlpCommand::download(job("/tmp", "a", stored), {}), "--concurrent-fragments"), passed);
}

void TestYtDlpCommand::cookiesAndLinkLast()
{
    const QStringList runtime{"--js-runtimes", "deno:/x/deno", "--remote-components", "ejs:github"};
    const QStringList none = YtDlpCommand::download(job("/tmp", "a", 2), runtime);
    QVERIFY(!none.contains("--cookies-from-browser"));
    QCOMPARE(none.size(), 32 + runtime.size() + 2);
    QCOMPARE(none.mid(32, runtime.size()), runtime);
    QVERIFY(none.contains("--abort-on-unavailable-fragments"));
    QCOMPARE(none.mid(none.size() - 2), (QStringList{"--", "https://youtu.be/frog1"}));

    const QStringList firefox = YtDlpCommand::download(job("/tmp", "a", 2, "firefox"), runtime);
    QCOMPARE(firefox.mid(firefox.size() - 4),
        (QStringList{"--cookies-from-browser", "firefox", "--", "https://youtu.be/frog1"}));

    // A job saved on a Mac with Safari would fail every attempt here.
    QCOMPARE(YtDlpCommand::download(job("/tmp", "a", 2, "safari"), runtime), none);
    QVERIFY(!YtDlpCommand::analysis("https://youtu.be/frog1", "safari", runtime).contains("--cookies-from-browser"));
}

void TestYtDlpCommand::environmentDefinesTheDollar()
{
    QProcessEnvironment base;
    base.insert("PATH", "/usr/bin");
    const QProcessEnvironment env = YtDlpCommand::environment(base);
    QCOMPARE(env.value("BURBLET_DOLLAR"), QStringLiteral("$"));
    QCOMPARE(env.value("PATH"), QStringLiteral("/usr/bin"));
}

// A home named "$HOME": yt-dlp runs the ffmpeg and deno paths through
// Python's os.path.expandvars, which must give them back unchanged.
void TestYtDlpCommand::toolPathsSurviveTheExpansion()
{
    const QString home = "/home/$HOME ${USER} $$x";
    const QStringList runtime{"--js-runtimes", "deno:" + home + "/.local/bin/deno", "--remote-components",
        "ejs:github", "--ffmpeg-location", home + "/.local/bin"};
    const QStringList download = YtDlpCommand::download(job("/tmp", "a", 2), runtime);
    const QStringList analysis = YtDlpCommand::analysis("https://youtu.be/frog1", "none", runtime);
    QCOMPARE(valueAfter(download, "--remote-components"), QStringLiteral("ejs:github"));
    QCOMPARE(valueAfter(analysis, "--ffmpeg-location"), valueAfter(download, "--ffmpeg-location"));

    // HOME and USER are set to values that do not occur in the path, so a dollar left unescaped
    // would show up as /elsewhere or someone in the output.
    QProcessEnvironment base;
    base.insert("HOME", "/elsewhere");
    base.insert("USER", "someone");
    QProcess python;
    python.setProcessEnvironment(YtDlpCommand::environment(base));
    // QProcess starts Python without a shell, so expandvars does the only expansion, once for each
    // argument.
    python.start("python3", {"-c", "import os, sys; print('\\n'.join(os.path.expandvars(a) for a in sys.argv[1:]))",
                                valueAfter(download, "--js-runtimes"), valueAfter(download, "--ffmpeg-location")});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
        (QStringList{"deno:" + home + "/.local/bin/deno", home + "/.local/bin"}));
}

QTEST_GUILESS_MAIN(TestYtDlpCommand)
#include "tst_ytdlpcommand.moc"
