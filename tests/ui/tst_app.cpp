#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "BurbSingleInstance.h"

using namespace burb;

class TestApp : public QObject {
    Q_OBJECT

    // The application built beside the tests, run in a throw-away home.
    struct Run {
        QTemporaryDir home;
        QString stateFolder() const { return home.filePath(QStringLiteral("data/BurbletMaravel")); }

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
        void start(QProcess &process) const
        {
            process.setProcessEnvironment(environment());
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(binary(), {});
        }
        static QString binary()
        {
            return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/burblet");
        }
    };

private slots:
    void secondCopyHandsOver()
    {
        QTemporaryDir dir;
        const QString name = BurbSingleInstance::serverNameFor(dir.path());
        BurbSingleInstance first(dir.path(), name);
        QVERIFY(first.acquire());
        QSignalSpy activated(&first, &BurbSingleInstance::activationRequested);
        BurbSingleInstance second(dir.path(), name);
        QVERIFY(!second.acquire());
        QVERIFY(second.handOver());
        QVERIFY(activated.wait(5000));
    }

    void serverNameIsPerUserAndFolder()
    {
        const QString a = BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/a"));
        QVERIFY(a.startsWith(QStringLiteral("burblet-%1-").arg(::getuid())));
        QCOMPARE(a, BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/a/")));
        QVERIFY(a != BurbSingleInstance::serverNameFor(QStringLiteral("/tmp/b")));
    }

    void lockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        // A lock file whose owner is long gone.
        QFile lock(dir.filePath(QStringLiteral("burblet.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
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
        QVERIFY2(QFile::exists(Run::binary()), qPrintable(Run::binary()));
        Run run;
        QProcess first;
        run.start(first);
        QVERIFY(first.waitForStarted(10000));
        const QString lockPath = run.stateFolder() + QStringLiteral("/burblet.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 30000);
        // Give the window time to come up before it is asked to go.
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);

        // A second start hands over and leaves with status 0.
        QProcess second;
        run.start(second);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), signal);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // The controller's shutdown saved the state file.
        QVERIFY(QFile::exists(run.stateFolder() + QStringLiteral("/state.json")));
        // The lock went with it: a new start is a first copy again.
        QVERIFY(!QFile::exists(lockPath));
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
