#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <csignal>
#include <cstring>

#include "ui/ClipboardText.h"

using namespace burb;

// Runs on a real (virtual) X server: another client owns the clipboard, as
// a hung or a huge owner would on a user's desktop.

namespace {

const QString videoLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

// The owner's side, in this binary: takes the clipboard, says so, serves it.
int runOwner(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QByteArray what = argv[2];
    QString text = what == "huge" ? QString(40 * 1024 * 1024, QLatin1Char('a')) : QString::fromUtf8(what);
    QGuiApplication::clipboard()->setText(text);
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

struct Owner {
    QProcess process;
    bool start(const QString &what)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--own-clipboard"), what});
        return process.waitForReadyRead(30000) && process.readLine().trimmed() == "ready";
    }
    void end()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished(5000);
    }
    ~Owner() { end(); }
};

} // namespace

class TestClipboardText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb")); }

    void readsWithoutHoldingTheWindow_data()
    {
        QTest::addColumn<QString>("owns");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a link") << videoLink << false << videoLink;
        QTest::newRow("an owner that hangs") << videoLink << true << QString();
        QTest::newRow("40 MB of text") << "huge" << false << QString();
    }

    void readsWithoutHoldingTheWindow()
    {
        QFETCH(QString, owns);
        QFETCH(bool, hangs);
        QFETCH(QString, expected);
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        Owner owner;
        QVERIFY(owner.start(owns));
        // This side has heard of the new owner before it asks.
        QTRY_VERIFY(!changed.isEmpty());
        if (hangs)
            QCOMPARE(::kill(pid_t(owner.process.processId()), SIGSTOP), 0);

        ClipboardText clipboard(QCoreApplication::applicationFilePath());
        QSignalSpy read(&clipboard, &ClipboardText::read);
        // The window's event loop: how long it ever went without a turn.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        tick.start(20);
        sinceTick.start();
        QElapsedTimer clock;
        clock.start();
        clipboard.ask();
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(read.wait(ClipboardText::helperDeadlineMs + 15000) || !read.isEmpty());
        QTest::qWait(100); // a turn after the answer, to see a loop held until it came
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().first().toString(), expected);
        QVERIFY2(longestGap < 2000, qPrintable(QStringLiteral("the loop was held %1 ms").arg(longestGap)));

        // Unchanged, it is not read again.
        clipboard.ask();
        QVERIFY(!clipboard.reading());
        QTest::qWait(200);
        QCOMPARE(read.size(), 1);

        // The owner's leaving is heard here before the next case begins, so
        // that case's first change is its own owner's.
        QSignalSpy gone(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        owner.end();
        QTRY_VERIFY(!gone.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--own-clipboard") == 0)
        return runOwner(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], ClipboardText::helperOption) == 0)
        return ClipboardText::runHelper(argc, argv);
    QGuiApplication app(argc, argv);
    TestClipboardText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboardtext.moc"
