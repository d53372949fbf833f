#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "ui/BurbSingleInstance.h"

using namespace burb;

class TestApp : public QObject {
    Q_OBJECT

    // The application built beside the tests, run in a throw-away home.
    struct Run {
        QTemporaryDir home;
        // Follows from XDG_DATA_HOME in environment(); change the two together.
        QString stateFolder() const { return home.filePath(QStringLiteral("data/BurbletMaravel")); }

        // Starts from the system environment so that settings such as library paths survive, then
        // redirects the folders into the temporary home. The offscreen platform lets windows open
        // without a display.
        QProcessEnvironment environment() const
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            return env;
        }
        // By default the program's errors go to the test's own output. A test that reads them
        // itself passes SeparateChannels.
        void start(QProcess &process, QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel,
            const QStringList &arguments = {}) const
        {
            process.setProcessEnvironment(environment());
            process.setProcessChannelMode(mode);
            process.start(binary(), arguments);
        }
        // Relative to the test's own folder: a test in build/tests runs build/src/burblet.
        static QString binary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/burblet"); }
    };

    // The shared libraries a running process has mapped.
    static QByteArray mappedLibraries(const QProcess &process)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        // An unreadable map gives an empty result, which would satisfy any "does not contain"
        // check. Callers therefore also look for a library that must be there.
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }

private slots:
    void secondCopyHandsOver()
    {
        QTemporaryDir dir;
        const QString name = BurbSingleInstance::serverNameFor(dir.path());
        BurbSingleInstance first(dir.path(), name);
        QVERIFY(first.acquire());
        // The spy is attached before the hand-over, so the request cannot slip past it.
        QSignalSpy activated(&first, &BurbSingleInstance::activationRequested);
        BurbSingleInstance second(dir.path(), name);
        QVERIFY(!second.acquire());
        QVERIFY(second.handOver());
        QVERIFY(activated.wait(5000));
    }

    // A state folder that cannot hold the lock (read-only; here a folder even
    // root cannot make): the one-copy rule still holds, through a fallback.
    void oneCopyWhenTheStateFolderIsReadOnly()
    {
        const QString unwritable = QStringLiteral("/proc/burblet-no-such-folder/state");
        const QString name = BurbSingleInstance::serverNameFor(unwritable);
        BurbSingleInstance first(unwritable, name);
        QVERIFY(first.acquire());
        QSignalSpy activated(&first, &BurbSingleInstance::activationRequested);
        BurbSingleInstance second(unwritable, name);
        // Both objects were given the same folder and name, so this refusal shows that they meet
        // at the same fallback.
        QVERIFY(!second.acquire());
        QVERIFY(second.handOver());
        QVERIFY(activated.wait(5000));
        QVERIFY(!BurbSingleInstance::fallbackFolders().isEmpty());
    }

    // --help, --version and a bad argument answer on the terminal, with no
    // display to open a window on and no copy to hand over to.
    void commandLineAnswersWithoutAWindow_data()
    {
        // An empty "out" or "err" means that the stream is not checked, not that it must be empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--version"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Burblet " BURB_VERSION << "";
        QTest::newRow("unknown option") << QStringList{"--frog"} << 2 << ""
                                        << "burblet: ";
        QTest::newRow("not a link") << QStringList{"frog"} << 2 << ""
                                    << "burblet: ";
    }
    void commandLineAnswersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Run run;
        QProcess process;
        QProcessEnvironment env = run.environment();
        // environment() chooses the offscreen platform, which would let a window open unnoticed,
        // so that variable goes as well as the two displays.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(Run::binary(), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
        const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(process.readAllStandardError());
        if (!out.isEmpty())
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        if (!err.isEmpty()) {
            // The message must come first, so a warning printed ahead of it fails the test too.
            QVERIFY2(stderrText.startsWith(err), qPrintable(stderrText));
            QCOMPARE(stderrText.count(QLatin1Char('\n')), 1); // one line
        }
        // Nothing was started: no state folder, no lock.
        QVERIFY(!QFileInfo::exists(run.stateFolder()));
    }

    // `burblet URL` while a copy runs: the link reaches the open window,
    // which analyses it, and the second start leaves.
    void linkGoesToTheRunningCopy()
    {
        Run run;
        const QString bin = run.home.filePath(QStringLiteral(".local/bin"));
        QVERIFY(QDir().mkpath(bin));
        // The same file the script below reaches as $HOME/calls.txt, because environment() points
        // HOME at this folder.
        const QString calls = run.home.filePath(QStringLiteral("calls.txt"));
        QFile ytDlp(bin + QStringLiteral("/yt-dlp"));
        QVERIFY(ytDlp.open(QIODevice::WriteOnly));
        // Logs the arguments of each call and prints nothing but a version. The analysis gets no
        // metadata, which is enough here: the test asks only whether the link arrived at yt-dlp.
        ytDlp.write("#!/bin/sh\necho \"$@\" >> \"$HOME/calls.txt\"\n"
                    "[ \"$1\" = --version ] && echo 2026.08.19\nexit 0\n");
        ytDlp.close();
        QVERIFY(ytDlp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QProcess first;
        run.start(first);
        // The lock shows that the first copy has claimed its place; only then is the second one
        // sure to find it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.stateFolder() + QStringLiteral("/burblet.lock")), 30000);
        const QString link = QStringLiteral("https://youtu.be/jNQXAC9IVRw");
        QProcess second;
        run.start(second, QProcess::ForwardedErrorChannel, {link});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        // Opens the file anew on each poll. While no call has been logged there is no file, which
        // counts as not yet.
        const auto analysed = [&] {
            QFile file(calls);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(link.toUtf8());
        };
        QTRY_VERIFY_WITH_TIMEOUT(analysed(), 30000);
        QCOMPARE(first.state(), QProcess::Running);
        // No download started, so no croak: the sound stack was never loaded.
        const QByteArray maps = mappedLibraries(first);
        // Proves that the map was really read, which gives the two negative checks below their
        // meaning.
        QVERIFY(maps.contains("libQt6Widgets"));
        QVERIFY(!maps.contains("libQt6Multimedia"));
        QVERIFY(!maps.contains("libpulse"));
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }

    // Connections that never speak are let go, and a later start still gets through.
    void silentPeersAreLetGo()
    {
        QTemporaryDir dir;
        const QString name = BurbSingleInstance::serverNameFor(dir.path());
        BurbSingleInstance first(dir.path(), name);
        QVERIFY(first.acquire());
        QSignalSpy activated(&first, &BurbSingleInstance::activationRequested);
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < 20; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(name);
            QVERIFY(silent.back()->waitForConnected(2000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(),
                                     [](const auto &s) { return s->state() == QLocalSocket::UnconnectedState; }),
            BurbSingleInstance::silentPeerMs + 5000);
        BurbSingleInstance second(dir.path(), name);
        QVERIFY(!second.acquire());
        QVERIFY(second.handOver(QStringLiteral("https://youtu.be/frog1")));
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.first().first().toString(), QStringLiteral("https://youtu.be/frog1"));
    }

    // A running copy that does not answer: the link is not lost without a word.
    void aHandOverNobodyTakesFailsLoudly()
    {
        QVERIFY2(QFile::exists(Run::binary()), qPrintable(Run::binary()));
        Run run;
        QVERIFY(QDir().mkpath(run.stateFolder()));
        QLockFile held(run.stateFolder() + QStringLiteral("/burblet.lock")); // alive, and never listening
        QVERIFY(held.tryLock(0));
        QProcess second;
        run.start(second, QProcess::SeparateChannels, {QStringLiteral("https://youtu.be/frog1")});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("ссылка не передана")),
            "no word on standard error");
    }

    void serverNameIsPerUserAndFolder()
    {
        const QString a = BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/a"));
        QVERIFY(QFileInfo(a).fileName().startsWith(QStringLiteral("burblet-%1-").arg(::getuid())));
        // In a folder only this user may enter: nobody else can take the name first.
        const QFileInfo folder(QFileInfo(a).absolutePath());
        QVERIFY(folder.isDir() && !folder.isSymLink());
        QCOMPARE(folder.ownerId(), uint(::getuid()));
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
        QCOMPARE(a, BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/a/")));
        QVERIFY(a != BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/b")));
    }

    void lockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        // A lock file whose owner is long gone.
        QFile lock(dir.filePath(QStringLiteral("burblet.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The three lines follow QLockFile's layout: process id, application name, host name. The
        // id lies above the Linux limit of 4194304, so no process can have it. The host must be
        // this machine, since an id from another host could not be checked here.
        lock.write("2147483000\nburblet\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        BurbSingleInstance guard(dir.path(), BurbSingleInstance::serverNameFor(dir.path()));
        QVERIFY(guard.acquire());
    }

    void quitsCleanlyOnSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void quitsCleanlyOnSignals()
    {
        QFETCH(int, signal);
        // Checked first with the path as the message, so a missing build is not mistaken for a
        // failed start.
        QVERIFY2(QFile::exists(Run::binary()), qPrintable(Run::binary()));
        Run run;
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted(10000));
        const QString lockPath = run.stateFolder() + QStringLiteral("/burblet.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 30000);
        // Give the window time to come up before it is asked to go.
        QTest::qWait(500);
        // A copy that failed soon after taking the lock would be caught here, before its exit
        // could pass for an answer to the signal.
        QCOMPARE(first.state(), QProcess::Running);

        // A second start hands over and leaves with status 0.
        QProcess second;
        run.start(second);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Handing over must leave the first copy running; only the signal below may end it.
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), signal);
        QVERIFY(first.waitForFinished(30000));
        // By default each of these signals kills the process, which QProcess reports as CrashExit.
        // A normal exit with status 0 therefore shows that the program handled the signal and left
        // by itself.
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // Nothing changed in this run, so the quit wrote no state file.
        QVERIFY(!QFile::exists(run.stateFolder() + QStringLiteral("/state.json")));
        // The lock went with it: a new start is a first copy again.
        QVERIFY(!QFile::exists(lockPath));
    }

    // Quit while yt-dlp downloads, and that yt-dlp ignores the interrupt: the
    // app still ends cleanly, leaves no child behind, keeps the job for the
    // next start, and (in the sanitizer build) leaks nothing.
    void quitDuringADownloadLeavesNothingBehind()
    {
        Run run;
        const QString bin = run.home.filePath(".local/bin");
        QVERIFY(QDir().mkpath(bin));
        // Reports success as a bool, because QVERIFY's bare return does not compile in a lambda
        // that returns a value. The caller wraps the call in QVERIFY instead.
        auto script = [&bin](const QString &name, const QByteArray &body) {
            QFile file(bin + '/' + name);
            return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body + "\n") > 0
                && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        const QByteArray pidFile = QFile::encodeName(run.home.filePath("ytdlp.pid"));
        // The empty trap makes the shell ignore SIGINT. It records its own process id, prints one
        // progress line and then loops forever, so the download cannot finish before the app is
        // told to quit. Version queries leave earlier and write no id.
        QVERIFY(script("yt-dlp",
            "if [ \"$1\" = --version ]; then echo 2026.08.19; exit 0; fi\n"
            "trap '' INT\necho $$ > '"
                + pidFile
                + "'\n"
                  "echo '[download]  10.0% of 1.00MiB'\nwhile :; do sleep 0.1; done"));
        QVERIFY(script("ffmpeg", "exit 0"));
        QVERIFY(script("deno", "exit 0"));
        // The app has not run yet, so its state folder must be made here.
        QVERIFY(QDir().mkpath(run.stateFolder()));
        QFile state(run.stateFolder() + "/state.json");
        QVERIFY(state.open(QIODevice::WriteOnly));
        const QString folder = run.home.filePath("out");
        // A job saved as "downloading" is resumed at startup, so the download begins without any
        // click. Both %1 markers are filled by the single arg() call.
        state.write(QStringLiteral(
            R"({"jobs":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"https://youtu.be/frog1",)"
            R"("videoID":"frog1","title":"Лягушки","folderPath":"%1","outputBase":"Лягушки [frog1]",)"
            R"("cookiesBrowser":"none","concurrentFragments":2,"state":"downloading","progress":0.0,)"
            R"("attempts":1,"lastMessage":"x","createdAt":800000000.0}],"folder":"%1","cookiesBrowser":"none"})")
                        .arg(folder)
                        .toUtf8());
        // Flushes the text to disk before the app starts and reads it.
        state.close();

        QProcess app;
        run.start(app, QProcess::SeparateChannels);
        QVERIFY(app.waitForStarted(10000));
        // The id file is written only on a download call, so its appearance means that the resumed
        // job has reached yt-dlp.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromLocal8Bit(pidFile)), 30000);
        QFile pidText(QString::fromLocal8Bit(pidFile));
        QVERIFY(pidText.open(QIODevice::ReadOnly));
        const pid_t ytdlp = pid_t(pidText.readAll().trimmed().toInt());
        // Text that is no number becomes 0, and kill(0, 0) further down would ask about the test's
        // own process group, which always exists.
        QVERIFY(ytdlp > 0);
        // The resumed download croaks, through the module found beside the executable.
        QTRY_VERIFY_WITH_TIMEOUT(mappedLibraries(app).contains("libburblet_kwa"), 10000);
        QVERIFY(mappedLibraries(app).contains("libQt6Multimedia"));

        ::kill(pid_t(app.processId()), SIGTERM);
        // Longer than the other waits, since the child ignores the interrupt and the app has to
        // end it another way.
        QVERIFY(app.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(app.readAllStandardError());
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(!errors.contains("LeakSanitizer") && !errors.contains("AddressSanitizer"), qPrintable(errors));
        // Signal 0 sends nothing and only asks whether the process exists. It is polled because an
        // orphan that has ended still counts until its new parent collects it.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(ytdlp, 0) != 0, 5000); // the child is gone
        // The object was closed after writing, so this opens the path again and reads what the app
        // left there.
        QVERIFY(state.open(QIODevice::ReadOnly));
        QVERIFY(state.readAll().contains(R"("state":"downloading")")); // resumed at the next start
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
