#include "SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace burb {

SleepInhibitor::SleepInhibitor(QObject *parent) : SleepInhibitor(Options{}, parent) { }

SleepInhibitor::SleepInhibitor(const Options &options, QObject *parent) : QObject(parent), m_options(options) { }

void SleepInhibitor::setBusy(bool busy)
{
    m_busy = busy;
    follow();
}

void SleepInhibitor::shutdown()
{
    m_shutDown = true;
    drop();
}

void SleepInhibitor::follow()
{
    const bool wanted = !m_shutDown && m_busy;
    if (!wanted) {
        drop();
        return;
    }
    // One request at a time; its answer is checked against the state then.
    if (holding() || m_pending || !m_options.bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_options.service, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Burblet") << tr("Идёт загрузка видео")
         << QStringLiteral("block");
    m_pending = new QDBusPendingCallWatcher(m_options.bus.asyncCall(call), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::granted);
}

void SleepInhibitor::granted(QDBusPendingCallWatcher *call)
{
    m_pending = nullptr;
    QDBusUnixFileDescriptor lock;
    {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
        if (!reply.isError())
            lock = reply.value();
    }
    // The reply holds a copy of the descriptor until the watcher goes.
    call->deleteLater();
    if (!lock.isValid())
        return; // refused or absent: downloads go on all the same
    if (m_shutDown || !m_busy)
        return; // the download ended meanwhile: the lock closes here
    m_lock = lock;
    emit holdingChanged();
}

void SleepInhibitor::drop()
{
    if (!m_lock.isValid())
        return;
    m_lock = QDBusUnixFileDescriptor();
    emit holdingChanged();
}

} // namespace burb
