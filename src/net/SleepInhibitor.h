#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusPendingCallWatcher;

namespace burb {

class BurbViewModel;

// Keeps the computer from sleeping while the controller is busy (a download
// runs or waits for its retry): login1 hands out a file descriptor that
// blocks sleep for as long as it is open. Without the service, nothing happens.
class SleepInhibitor : public QObject {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::systemBus();
        QString service = QStringLiteral("org.freedesktop.login1");
    };

    explicit SleepInhibitor(BurbViewModel *model, QObject *parent = nullptr);
    SleepInhibitor(BurbViewModel *model, const Options &options, QObject *parent = nullptr);

    bool holding() const { return m_lock.isValid(); }

    // At quit: lets go and asks no more, whatever the controller does next.
    void shutdown();

signals:
    void holdingChanged();

private:
    void follow();
    void granted(QDBusPendingCallWatcher *call);
    void drop();

    QPointer<BurbViewModel> m_model;
    Options m_options;
    QDBusUnixFileDescriptor m_lock; // open while held; closes with the last copy
    QDBusPendingCallWatcher *m_pending = nullptr;
    bool m_shutDown = false;
};

} // namespace burb
