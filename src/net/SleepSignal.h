#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace burb {

// login1's word that the machine is going to sleep or has woken. Without
// the service nothing is heard, and nothing else changes.
class SleepSignal : public QObject {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::systemBus();
        QString service = QStringLiteral("org.freedesktop.login1");
    };

    explicit SleepSignal(QObject *parent = nullptr);
    explicit SleepSignal(const Options &options, QObject *parent = nullptr);

    // Whether the signal is subscribed to (a bus is there).
    bool listening() const { return m_listening; }

signals:
    void goingToSleep();
    void woke();

private slots:
    void prepareForSleep(bool sleeping);

private:
    Options m_options;
    bool m_listening = false;
};

} // namespace burb
