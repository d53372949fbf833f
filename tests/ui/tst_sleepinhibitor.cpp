/*
 * Checks a SleepInhibitor against a fake login service on the session bus: it should hold one lock
 * while the download model is busy and let it go once the work ends, on shutdown or on
 * destruction. The fake hands out pipe ends and counts those still open, so the tests see a lock
 * really closed and need not rely on holding() alone. A typical test registers the fake, saves a
 * held download, builds the inhibitor and only then calls begin(). Bus replies and pipe closings
 * arrive through the event loop, hence the QTRY macros.
 */
#include <QtTest>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include "BusService.h"
#include "LogCatcher.h"
#include "SleepInhibitor.h"
#include "WindowFixture.h"

using namespace burb;
using namespace burbtest;

namespace {

const QString serviceName = QStringLiteral("org.burbtest.login1");

// login1's Inhibit as the inhibitor uses it: each lock is the write end of a
// pipe, and the pipe's reading end sees it closed once every copy is gone.
class FakeLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<QStringList> requests;
    int open = 0;          // locks handed out and not yet closed
    // While set, Inhibit records the request but sends no reply; only the latest such request is
    // kept for answer().
    bool holdAnswer = false;

    // Answers the request held back by holdAnswer.
    bool answer()
    {
        // A default-made message has no call type, so with nothing held, or after an earlier
        // answer, this reports false.
        if (m_held.type() != QDBusMessage::MethodCallMessage)
            return false;
        const bool sent = m_heldBus.send(m_held.createReply(QVariant::fromValue(makeLock())));
        m_held = QDBusMessage();
        return sent;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        requests.append({what, who, why, mode});
        if (holdAnswer) {
            // Tells QtDBus to send no reply of its own, so the empty value returned below goes
            // nowhere. The message and connection are valid only during the call and are copied
            // for later.
            setDelayedReply(true);
            m_held = message();
            m_heldBus = connection();
            return {};
        }
        return makeLock();
    }

private:
    QDBusUnixFileDescriptor makeLock()
    {
        int ends[2];
        // Close-on-exec keeps the ends out of child processes; one that inherited the write end
        // would hold the pipe open and the count up.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        const QDBusUnixFileDescriptor lock(ends[1]); // a copy of its own
        ::close(ends[1]);
        ++open;
        auto *closed = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
        connect(closed, &QSocketNotifier::activated, this, [this, closed, fd = ends[0]] {
            char byte;
            // End of file also makes the pipe readable. A byte read means data came from a writer;
            // a result of 0 means the last write end is gone.
            if (::read(fd, &byte, 1) > 0)
                return;
            // At end of file the descriptor stays readable, so the notifier is silenced before the
            // close. It is deleted later because its own signal is being handled.
            closed->setEnabled(false);
            closed->deleteLater();
            ::close(fd);
            --open;
        });
        return lock;
    }

    QDBusMessage m_held;
    QDBusConnection m_heldBus{QString()};
};

const QStringList expectedRequest{QStringLiteral("sleep"), QStringLiteral("Burblet"),
                                  QStringLiteral("Идёт загрузка видео"), QStringLiteral("block")};

// A download cut short by the last quit, resumed at begin() and held there
// by the stand-in yt-dlp.
[[nodiscard]] bool heldDownload(WindowFixture &s)
{
    return s.saveJobs({s.job(QStringLiteral("Лягушки"), JobState::downloading, 0.3)}) && s.hold();
}

// Members are destroyed in reverse order, so the service goes before the login object it was
// given.
struct Fake {
    FakeLogin login;
    BusService service{serviceName, QStringLiteral("/org/freedesktop/login1"), &login};
    SleepInhibitor::Options options() const { return {BusService::client(), serviceName}; }
};

} // namespace

class TestSleepInhibitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session"); }

    void heldWhileBusy_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<JobState>("after");
        QTest::newRow("finishes") << 0 << false << JobState::finished;
        QTest::newRow("stopped") << 0 << true << JobState::paused;
        // The wait for a retry is still busy: the lock stays until the stop.
        QTest::newRow("waits for a retry, then stopped") << 1 << true << JobState::paused;
    }

    void heldWhileBusy()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, stop);
        QFETCH(JobState, after);
        Fake fake;
        QVERIFY(fake.service.registered());
        WindowFixture s;
        QVERIFY(heldDownload(s));
        QVERIFY(s.world.tools.setExitCode(exitCode));
        SleepInhibitor inhibitor(&s.makeModel(), fake.options());
        QVERIFY(!inhibitor.holding());

        s.model->begin();
        QVERIFY(s.model->isBusy());
        QTRY_VERIFY(inhibitor.holding());
        QCOMPARE(fake.login.open, 1);
        QCOMPARE(fake.login.requests, QList<QStringList>{expectedRequest});

        // A stop of a running download comes while the stand-in still holds.
        if (!stop || exitCode != 0)
            QVERIFY(s.release());
        // With exit code 1 the release leads to a retry, not an end; the model stays busy and the
        // count stays at 1.
        if (exitCode != 0) {
            QTRY_COMPARE(s.model->jobs().first().state, JobState::retrying);
            QVERIFY(s.model->isBusy());
            QVERIFY(inhibitor.holding());
            QCOMPARE(fake.login.open, 1);
        }
        if (stop)
            s.model->stopDownload();
        QTRY_COMPARE(s.model->jobs().first().state, after);
        QVERIFY(!s.model->isBusy());
        // holding() must be false at once, while the fake learns of the closing only through its
        // notifier.
        QVERIFY(!inhibitor.holding());
        QTRY_COMPARE(fake.login.open, 0);
        QCOMPARE(fake.login.requests.size(), 1);
    }

    void shutdownLetsGoForGood()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        WindowFixture s;
        QVERIFY(heldDownload(s));
        SleepInhibitor inhibitor(&s.makeModel(), fake.options());
        s.model->begin();
        QTRY_COMPARE(fake.login.open, 1);

        inhibitor.shutdown();
        QVERIFY(!inhibitor.holding());
        QTRY_COMPARE(fake.login.open, 0);
        // Whatever the controller does on its way out asks for nothing.
        s.model->stopDownload();
        QTRY_VERIFY(!s.model->isBusy());
        s.model->resumeSelected();
        QVERIFY(s.model->isBusy());
        // Requests arrive in the order sent: once a later one is in, the
        // inhibitor that was shut down has sent nothing before it.
        SleepInhibitor witness(s.model.get(), fake.options());
        QTRY_VERIFY(witness.holding());
        // The first inhibitor's request from before the shutdown and the witness's make 2; a third
        // would mean the first had asked again.
        QCOMPARE(fake.login.requests.size(), 2);
        QVERIFY(!inhibitor.holding());
    }

    void lockGrantedAfterTheEndIsClosed()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        fake.login.holdAnswer = true;
        WindowFixture s;
        QVERIFY(heldDownload(s));
        SleepInhibitor inhibitor(&s.makeModel(), fake.options());
        s.model->begin();
        QTRY_COMPARE(fake.login.requests.size(), 1);
        s.model->stopDownload();
        QTRY_VERIFY(!s.model->isBusy());

        // answer() raises open to 1 before it returns, so a count of 0 afterwards means the late
        // lock was closed.
        QVERIFY(fake.login.answer());
        QTRY_COMPARE(fake.login.open, 0);
        QVERIFY(!inhibitor.holding());
    }

    void endsWithTheInhibitor()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        WindowFixture s;
        QVERIFY(heldDownload(s));
        {
            SleepInhibitor inhibitor(&s.makeModel(), fake.options());
            s.model->begin();
            QTRY_VERIFY(inhibitor.holding());
        }
        // The model is still busy, so the closing below comes from the destructor and not from the
        // download ending.
        QVERIFY(s.model->isBusy());
        QTRY_COMPARE(fake.login.open, 0);
    }

    void noServiceNoFuss_data() { BusService::addMissingServiceRows(); }

    void noServiceNoFuss()
    {
        QFETCH(bool, busThere);
        LogCatcher log;
        SleepInhibitor::Options options{
            BusService::clientOrNone(busThere),
            serviceName};
        QCOMPARE(options.bus.isConnected(), busThere);
        WindowFixture s;
        QVERIFY(heldDownload(s));
        SleepInhibitor inhibitor(&s.makeModel(), options);
        s.model->begin();
        QVERIFY(s.model->isBusy());
        // An unanswered call would also leave holding() false. Waiting for the watchers to go
        // makes the check below speak about a request that has ended.
        QTRY_VERIFY(inhibitor.findChildren<QDBusPendingCallWatcher *>().isEmpty());
        QVERIFY(!inhibitor.holding());
        QVERIFY(s.release());
        QTRY_COMPARE(s.model->jobs().first().state, JobState::finished);
        QCOMPARE(log.complaints(), QStringList());
        if (!busThere)
            QDBusConnection::disconnectFromBus(options.bus.name());
    }
};

QTEST_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"
