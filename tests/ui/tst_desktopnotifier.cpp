#include <QtTest>

#include <QDBusPendingCallWatcher>

#include "BusService.h"
#include "DesktopNotifier.h"
#include "LogCatcher.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// The desktop's notification service as far as the notifier uses it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call that the tests compare; the replaced id, the actions and
    // the timeout are dropped.
    struct Shown {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    // Without "body-markup" here the notifier is expected to send its text unescaped. A test that
    // wants another answer sets this before the service is registered.
    QStringList capabilities{QStringLiteral("body")};
    QList<Shown> shown;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt picks the slot by its D-Bus signature, so the unused parameters must stay, with their
    // types and order, or the notifier's call finds no method.
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({app, icon, summary, body, hints});
        // The id is the list's new size: 1 for the first call, 2 for the second, so it is never 0.
        return uint(shown.size());
    }
};

// The window stands in as a flag the test turns.
struct Window {
    bool active = false;
    // The flag is read at each call, not copied. The function holds `this`, so the Window must
    // outlive the notifier; the tests declare it first for that.
    std::function<bool()> isActive() { return [this] { return active; }; }
};

const QString frogTitle = QStringLiteral("Лягушки");
const QString ffmpegMissing = QStringLiteral("Не найден ffmpeg. Проверь установку инструментов в README.");

// A download cut short by the last quit resumes at begin(); it finishes, or
// pauses when `missingTool` is not there.
void resumeSavedDownload(WindowFixture &s, const QString &missingTool)
{
    QVERIFY(s.saveJobs({s.job(frogTitle, JobState::downloading, 0.3)}));
    if (!missingTool.isEmpty())
        s.world.tools.remove(missingTool);
    // The model is made last, when the saved job and the set of tools are already as the test
    // wants them.
    s.makeModel();
}

// Sees only watchers that are children of the notifier, at any depth; an empty list means that no
// reply is still awaited there.
bool watchersDone(const QObject &notifier) { return notifier.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, QtTest runs none of the test functions, so a missing bus gives one
    // clear message.
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session"); }

    void toldWhileTheWindowIsInactive_data()
    {
        QTest::addColumn<QString>("missingTool");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("category");
        QTest::newRow("finished") << QString() << QStringLiteral("Загрузка завершена") << frogTitle
                                  << QStringLiteral("transfer.complete");
        // A pause for a missing tool puts the advice in the body, where a finished download has
        // the title.
        QTest::newRow("ffmpeg missing") << QStringLiteral("ffmpeg") << QStringLiteral("Загрузка приостановлена")
                                        << ffmpegMissing << QStringLiteral("transfer.error");
    }

    void toldWhileTheWindowIsInactive()
    {
        QFETCH(QString, missingTool);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, category);
        FakeNotifications fake;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        WindowFixture s;
        resumeSavedDownload(s, missingTool);
        Window window;
        DesktopNotifier notifier(s.model.get(), window.isActive(), {BusService::client(), serviceName});

        s.model->begin();
        // The call comes over the bus some time after begin(), hence the wait; the checks below
        // read the one call received.
        QTRY_COMPARE(fake.shown.size(), 1);
        QVERIFY(!s.model->isBusy());
        const FakeNotifications::Shown &shown = fake.shown.first();
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.app, QStringLiteral("Burblet"));
        QCOMPARE(shown.icon, QStringLiteral("burblet"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("burblet"));
        QCOMPARE(shown.hints.value(QStringLiteral("category")).toString(), category);
    }

    // Same rows as above, though only `missingTool` is fetched: neither outcome may be announced.
    void silentWhileTheWindowIsActive_data() { toldWhileTheWindowIsInactive_data(); }

    void silentWhileTheWindowIsActive()
    {
        QFETCH(QString, missingTool);
        FakeNotifications fake;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        WindowFixture s;
        resumeSavedDownload(s, missingTool);
        Window window{true};
        DesktopNotifier notifier(s.model.get(), window.isActive(), {BusService::client(), serviceName});
        // Both spies are set before begin(), so neither signal can be missed.
        QSignalSpy completed(s.model.get(), &BurbViewModel::jobCompleted);
        QSignalSpy paused(s.model.get(), &BurbViewModel::jobPausedForMissingTool);

        s.model->begin();
        // Each row gives one of the two signals, so the sum fits both: 1 + 0 when finished, 0 + 1
        // when paused.
        QTRY_COMPARE(completed.size() + paused.size(), 1);
        // Calls reach the service in the order sent: when this one is the
        // first to arrive, the event sent nothing.
        notifier.notify(QStringLiteral("после"), QStringLiteral("-"));
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first().summary, QStringLiteral("после"));
    }

    void bodyEscapedOnlyForMarkupServers_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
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
        fake.capabilities = capabilities;
        BusService service(serviceName, QStringLiteral("/org/freedesktop/Notifications"), &fake);
        QVERIFY(service.registered());
        WindowFixture s;
        // The window check is left empty: this test calls notify() itself, and the silent test
        // above shows that a direct call is sent even with an active window.
        DesktopNotifier notifier(&s.makeModel(), {}, {BusService::client(), serviceName});
        notifier.notify(QStringLiteral("Загрузка завершена"), QStringLiteral("Tom & Jerry <3"));
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown.first().body, body);
    }

    void noServiceNoFuss_data() { BusService::addMissingServiceRows(); }

    void noServiceNoFuss()
    {
        QFETCH(bool, busThere);
        LogCatcher log;
        // Two ways to have no service: a working bus where the name asked for has no owner, or no
        // bus connection at all.
        DesktopNotifier::Options options{
            BusService::clientOrNone(busThere),
            busThere ? QStringLiteral("org.burbtest.Nobody") : serviceName};
        QCOMPARE(options.bus.isConnected(), busThere);
        WindowFixture s;
        resumeSavedDownload(s, QString());
        DesktopNotifier notifier(s.model.get(), [] { return false; }, options);
        QSignalSpy completed(s.model.get(), &BurbViewModel::jobCompleted);
        s.model->begin();
        QTRY_COMPARE(completed.size(), 1);
        notifier.notify(QStringLiteral("Загрузка завершена"), frogTitle);
        // An unanswered call must also be cleaned up. Waiting for it here lets a late error reply
        // reach the log before the complaints are compared.
        QTRY_VERIFY(watchersDone(notifier));
        QCOMPARE(s.model->jobs().first().state, JobState::finished);
        QCOMPARE(log.complaints(), QStringList());
        if (!busThere)
            QDBusConnection::disconnectFromBus(options.bus.name());
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
