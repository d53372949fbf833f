#include "SleepSignal.h"

namespace burb {

SleepSignal::SleepSignal(QObject *parent) : SleepSignal(Options{}, parent) { }

SleepSignal::SleepSignal(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    // Only the service's owner is heard: another program on the bus cannot
    // make downloads restart by sending the same signal.
    m_listening = m_options.bus.isConnected()
        && m_options.bus.connect(m_options.service, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
}

void SleepSignal::prepareForSleep(bool sleeping)
{
    if (sleeping)
        emit goingToSleep();
    else
        emit woke();
}

} // namespace burb
