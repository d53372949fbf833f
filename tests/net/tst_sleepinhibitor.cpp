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
#include "net/SleepInhibitor.h"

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
    int open = 0; // locks handed out and not yet closed
    bool holdAnswer = false;

    // Answers the request held back by holdAnswer.
    bool answer()
    {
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
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        const QDBusUnixFileDescriptor lock(ends[1]); // a copy of its own
        ::close(ends[1]);
        ++open;
        auto *closed = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
        connect(closed, &QSocketNotifier::activated, this, [this, closed, fd = ends[0]] {
            char byte;
            if (::read(fd, &byte, 1) > 0)
                return;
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

const QStringList expectedRequest{
    QStringLiteral("sleep"), QStringLiteral("Burblet"), QStringLiteral("Идёт загрузка видео"), QStringLiteral("block")};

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

    void heldWhileBusy()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        SleepInhibitor inhibitor(fake.options());
        QSignalSpy changed(&inhibitor, &SleepInhibitor::holdingChanged);
        inhibitor.setBusy(false);
        QVERIFY(!inhibitor.holding());

        inhibitor.setBusy(true);
        QTRY_VERIFY(inhibitor.holding());
        QCOMPARE(fake.login.open, 1);
        QCOMPARE(fake.login.requests, QList<QStringList>{expectedRequest});
        QCOMPARE(changed.size(), 1);

        // Told again (the download waits for its retry): the lock it has stays.
        inhibitor.setBusy(true);
        QVERIFY(inhibitor.holding());

        inhibitor.setBusy(false);
        QVERIFY(!inhibitor.holding());
        QCOMPARE(changed.size(), 2);
        QTRY_COMPARE(fake.login.open, 0);

        // Busy once more asks anew; requests arrive in the order sent, so
        // the second one in proves none went out in between.
        inhibitor.setBusy(true);
        QTRY_VERIFY(inhibitor.holding());
        QCOMPARE(fake.login.requests, (QList<QStringList>{expectedRequest, expectedRequest}));
        QCOMPARE(fake.login.open, 1);
        QCOMPARE(changed.size(), 3);
    }

    void shutdownLetsGoForGood()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        SleepInhibitor inhibitor(fake.options());
        inhibitor.setBusy(true);
        QTRY_COMPARE(fake.login.open, 1);

        inhibitor.shutdown();
        QVERIFY(!inhibitor.holding());
        QTRY_COMPARE(fake.login.open, 0);
        // Whatever the controller does on its way out asks for nothing.
        inhibitor.setBusy(false);
        inhibitor.setBusy(true);
        // Requests arrive in the order sent: once a later one is in, the
        // inhibitor that was shut down has sent nothing before it.
        SleepInhibitor witness(fake.options());
        witness.setBusy(true);
        QTRY_VERIFY(witness.holding());
        QCOMPARE(fake.login.requests.size(), 2);
        QVERIFY(!inhibitor.holding());
    }

    // What happens while login1 takes its time to answer the one request.
    void lockGrantedLateIsCheckedAgainstTheStateThen_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("busyAgain");
        QTest::addColumn<bool>("shutDown");
        QTest::addColumn<bool>("kept");
        QTest::newRow("idle meanwhile") << true << false << false << false;
        QTest::newRow("shut down meanwhile") << false << false << true << false;
        QTest::newRow("idle, then busy again") << true << true << false << true;
    }

    void lockGrantedLateIsCheckedAgainstTheStateThen()
    {
        QFETCH(bool, idle);
        QFETCH(bool, busyAgain);
        QFETCH(bool, shutDown);
        QFETCH(bool, kept);
        Fake fake;
        QVERIFY(fake.service.registered());
        fake.login.holdAnswer = true;
        SleepInhibitor inhibitor(fake.options());
        inhibitor.setBusy(true);
        QTRY_COMPARE(fake.login.requests.size(), 1);
        if (idle)
            inhibitor.setBusy(false);
        if (busyAgain)
            inhibitor.setBusy(true);
        if (shutDown)
            inhibitor.shutdown();
        QVERIFY(!inhibitor.holding());

        QVERIFY(fake.login.answer());
        if (kept) {
            QTRY_VERIFY(inhibitor.holding());
            QCOMPARE(fake.login.open, 1);
        } else {
            QTRY_COMPARE(fake.login.open, 0);
            QVERIFY(!inhibitor.holding());
        }
        // One request at a time, whatever it was told while it waited.
        QCOMPARE(fake.login.requests.size(), 1);
    }

    void endsWithTheInhibitor()
    {
        Fake fake;
        QVERIFY(fake.service.registered());
        {
            SleepInhibitor inhibitor(fake.options());
            inhibitor.setBusy(true);
            QTRY_VERIFY(inhibitor.holding());
            QCOMPARE(fake.login.open, 1);
        }
        QTRY_COMPARE(fake.login.open, 0);
    }

    void noServiceNoFuss_data() { BusService::addMissingServiceRows(); }

    void noServiceNoFuss()
    {
        QFETCH(bool, busThere);
        LogCatcher log;
        SleepInhibitor::Options options{BusService::clientOrNone(busThere), serviceName};
        QCOMPARE(options.bus.isConnected(), busThere);
        // No service under the name: the fake is not offered.
        SleepInhibitor inhibitor(options);
        inhibitor.setBusy(true);
        QTRY_VERIFY(inhibitor.findChildren<QDBusPendingCallWatcher *>().isEmpty());
        QVERIFY(!inhibitor.holding());
        inhibitor.setBusy(false);
        QVERIFY(!inhibitor.holding());
        QCOMPARE(log.complaints(), QStringList());
        if (!busThere)
            QDBusConnection::disconnectFromBus(options.bus.name());
    }
};

QTEST_MAIN(TestSleepInhibitor)
#include "tst_sleepinhibitor.moc"
