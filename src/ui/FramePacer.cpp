#include "FramePacer.h"

namespace burb {

FramePacer::FramePacer(int frameMs, std::function<void()> show, QObject *parent)
    : QObject(parent), m_frameMs(frameMs), m_show(std::move(show))
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &FramePacer::showNow);
}

void FramePacer::changed()
{
    if (m_pending.isActive())
        return; // it shows at the frame's end with everything since
    const qint64 since = m_lastShown.isValid() ? m_lastShown.elapsed() : m_frameMs;
    if (since >= m_frameMs)
        showNow();
    else
        m_pending.start(int(m_frameMs - since));
}

void FramePacer::showNow()
{
    m_pending.stop();
    m_lastShown.start();
    m_show();
}

} // namespace burb
