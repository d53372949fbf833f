#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace burb {

// Keeps the computer from sleeping while told it is busy (a download runs or
// waits for its retry): login1 hands out a file descriptor that blocks sleep
// for as long as it is open. Without the service, nothing happens.
class SleepInhibitor : public QObject {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::systemBus();
        QString service = QStringLiteral("org.freedesktop.login1");
    };

    explicit SleepInhibitor(QObject *parent = nullptr);
    explicit SleepInhibitor(const Options &options, QObject *parent = nullptr);

    bool holding() const { return m_lock.isValid(); }

public slots:
    // Asks for the lock while busy, lets it go once idle.
    void setBusy(bool busy);
    // At quit: lets go and asks no more, whatever it is told next.
    void shutdown();

signals:
    void holdingChanged();

private:
    void follow();
    void granted(QDBusPendingCallWatcher *call);
    void drop();

    Options m_options;
    QDBusUnixFileDescriptor m_lock; // open while held; closes with the last copy
    QDBusPendingCallWatcher *m_pending = nullptr;
    bool m_busy = false;
    bool m_shutDown = false;
};

} // namespace burb
