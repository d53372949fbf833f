#include "SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "BurbViewModel.h"

namespace burb {

SleepInhibitor::SleepInhibitor(BurbViewModel *model, QObject *parent) : SleepInhibitor(model, Options{}, parent) {}

SleepInhibitor::SleepInhibitor(BurbViewModel *model, const Options &options, QObject *parent)
    : QObject(parent), m_model(model), m_options(options)
{
    connect(model, &BurbViewModel::isBusyChanged, this, &SleepInhibitor::follow);
    follow();
}

void SleepInhibitor::shutdown()
{
    m_shutDown = true;
    drop();
}

void SleepInhibitor::follow()
{
    const bool wanted = !m_shutDown && m_model && m_model->isBusy();
    if (!wanted) {
        drop();
        return;
    }
    // One request at a time; its answer is checked against the state then.
    if (holding() || m_pending || !m_options.bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_options.service, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Burblet") << QStringLiteral("Идёт загрузка видео")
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
    if (m_shutDown || !m_model || !m_model->isBusy())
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
