/*
 * Checks what DesktopNotifier sends to the desktop's notification service, and when it keeps
 * silent. A fake service registered on the session bus records the calls it receives; the tests
 * trigger events on the notifier and wait with the QTRY macros until the records show up. Each
 * test builds its own fake, service and notifier, in that order, so nothing carries over from one
 * row to the next. The last test runs the notifier with no service to answer it and expects it to
 * stay quiet in the log.
 */
#include <QtTest>

#include <QDBusPendingCallWatcher>

#include "BusService.h"
#include "net/DesktopNotifier.h"
#include "LogCatcher.h"

using namespace burb;
using namespace burbtest;

namespace {

// The standard name that real notification servers own. A bus name has one primary owner at a
// time, so the tests want a bus of their own.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// The desktop's notification service as far as the notifier uses it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of Notify that the tests compare; the replaced id, the actions and the timeout
    // are dropped.
    struct Shown {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    // Without "body-markup" by default, so bodies are expected as plain text unless a test adds
    // it.
    QStringList capabilities{QStringLiteral("body")};
    QList<Shown> shown;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt matches an incoming call to a slot by its parameter types, so the unnamed parameters have
    // to stay.
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary, const QString &body,
        const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({app, icon, summary, body, hints});
        // The record is appended first, so ids start at 1; the notification specification does not
        // allow 0 as an id.
        return uint(shown.size());
    }
};

// The window stands in as a flag the test turns.
struct Window {
    bool active = false;
    // The returned function holds a pointer to this object and reads the flag when called. The
    // Window must outlive the notifier, which is why tests declare it first.
    std::function<bool()> isActive()
    {
        return [this] { return active; };
    }
};

const QString frogTitle = QStringLiteral("Лягушки");
const QString frogUrl = QStringLiteral("https://example.org/watch?v=frogs");
const QString ffmpegMissing = QStringLiteral("Не найден ffmpeg. Проверь установку инструментов в README.");

// The two events the controller reports, as the application passes them on.
enum class Event { completed, pausedForMissingTool };

void tell(DesktopNotifier &notifier, Event event, const QString &title, const QString &detail)
{
    if (event == Event::completed)
        notifier.jobCompleted(title, detail);
    else
        notifier.jobPausedForMissingTool(title, detail);
}

// Takes a watcher among the notifier's children as a sign of a call still waiting for its reply.
// It is also true when no call was made at all.
bool watchersDone(const QObject &notifier)
{
    return notifier.findChildren<QDBusPendingCallWatcher *>().isEmpty();
}

} // namespace

// Lets the enum travel through QTest's table columns.
Q_DECLARE_METATYPE(Event)

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, QTest runs none of the test slots.
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session"); }

    // detail is the link for a finished job and the message for a paused one.
    void toldWhileTheWindowIsInactive_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("category");
        const QString done = QStringLiteral("Загрузка завершена");
        const QString paused = QStringLiteral("Загрузка приостановлена");
        const QString complete = QStringLiteral("transfer.complete");
        const QString error = QStringLiteral("transfer.error");
        QTest::newRow("finished") << Event::completed << frogTitle << frogUrl << done << frogTitle << complete;
        // With an empty title the link takes its place in the body.
        QTest::newRow("finished before its title came")
            << Event::completed << QString() << frogUrl << done << frogUrl << complete;
        // For a paused job the message goes into the body, not the title.
        QTest::newRow("ffmpeg missing") << Event::pausedForMissingTool << frogTitle << ffmpegMissing << paused
                                        << ffmpegMissing << error;
        // With no message to show, the body falls back to the title.
        QTest::newRow("tool missing, no message")
            << Event::pausedForMissingTool << frogTitle << QString() << paused << frogTitle << error;
    }

    void toldWhileTheWindowIsInactive()
    {
        QFETCH(Event, event);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, category);
        FakeNotifications fake;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        Window window;
        DesktopNotifier notifier(window.isActive(), {BusService::client(), serviceName});

        tell(notifier, event, title, detail);
        // The fake's slot runs from this thread's event loop, which QTRY_COMPARE keeps turning
        // while it waits; a plain QCOMPARE would look too early.
        QTRY_COMPARE(fake.shown.size(), 1);
        const FakeNotifications::Shown &shown = fake.shown.first();
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.app, QStringLiteral("Burblet"));
        QCOMPARE(shown.icon, QStringLiteral("burblet"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("burblet"));
        QCOMPARE(shown.hints.value(QStringLiteral("category")).toString(), category);
    }

    void silentWhileTheWindowIsActive_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("summary");
        QTest::newRow("finished") << Event::completed << frogUrl << QStringLiteral("Загрузка завершена");
        QTest::newRow("ffmpeg missing") << Event::pausedForMissingTool << ffmpegMissing
                                        << QStringLiteral("Загрузка приостановлена");
    }

    void silentWhileTheWindowIsActive()
    {
        QFETCH(Event, event);
        QFETCH(QString, detail);
        QFETCH(QString, summary);
        FakeNotifications fake;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        // The flag starts out true, so the first event below must send nothing.
        Window window{true};
        DesktopNotifier notifier(window.isActive(), {BusService::client(), serviceName});

        tell(notifier, event, frogTitle, detail);
        // Calls reach the service in the order sent: when this one is the
        // first to arrive, the event sent nothing.
        notifier.notify(QStringLiteral("после"), QStringLiteral("-"));
        // The window is still active at this point, so this also shows that notify() itself goes
        // out regardless of it.
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first().summary, QStringLiteral("после"));

        // The window is asked at each event, not once.
        window.active = false;
        tell(notifier, event, frogTitle, detail);
        // The same event that was swallowed before now arrives as the second record.
        QTRY_COMPARE(fake.shown.size(), 2);
        QCOMPARE(fake.shown.last().summary, summary);
    }

    void bodyEscapedOnlyForMarkupServers_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        // Has both characters that matter in markup. It reaches the body because a finished job
        // shows its title there.
        const QString title = QStringLiteral("Tom & Jerry <3");
        QTest::newRow("plain text") << QStringList{QStringLiteral("body")} << title;
        QTest::newRow("markup") << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                                << QStringLiteral("Tom &amp; Jerry &lt;3");
    }

    void bodyEscapedOnlyForMarkupServers()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        FakeNotifications fake;
        // Set before the service and the notifier exist, so the answer is the same whenever the
        // notifier asks for it.
        fake.capabilities = capabilities;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        // No window to ask counts as one not seen.
        DesktopNotifier notifier({}, {BusService::client(), serviceName});
        notifier.jobCompleted(QStringLiteral("Tom & Jerry <3"), frogUrl);
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first().body, body);
    }

    void noServiceNoFuss_data() { BusService::addMissingServiceRows(); }

    void noServiceNoFuss()
    {
        QFETCH(bool, busThere);
        LogCatcher log;
        // Two ways of having no service: a working bus with a name that nobody owns, or no bus
        // connection at all.
        DesktopNotifier::Options options{
            BusService::clientOrNone(busThere), busThere ? QStringLiteral("org.burbtest.Nobody") : serviceName};
        // Makes sure that the row really sets up the situation it stands for.
        QCOMPARE(options.bus.isConnected(), busThere);
        DesktopNotifier notifier([] { return false; }, options);
        notifier.jobCompleted(frogTitle, frogUrl);
        notifier.jobPausedForMissingTool(frogTitle, ffmpegMissing);
        notifier.notify(QStringLiteral("Загрузка завершена"), frogTitle);
        // Failed calls are answered later too; the log is read once those replies have been dealt
        // with.
        QTRY_VERIFY(watchersDone(notifier));
        QCOMPARE(log.complaints(), QStringList());
        if (!busThere)
            QDBusConnection::disconnectFromBus(options.bus.name());
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
