#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace burb {

// Lets a view follow a flood of changes no faster than frames are drawn: the
// first change of a frame shows at once, the ones after it together when the
// frame is over, so the latest state always shows.
class FramePacer : public QObject {
    Q_OBJECT

public:
    FramePacer(int frameMs, std::function<void()> show, QObject *parent = nullptr);

    // Something changed: shown now, or at the end of the frame.
    void changed();
    // Shows now, dropping what waits for the frame's end.
    void showNow();

private:
    int m_frameMs;
    std::function<void()> m_show;
    QElapsedTimer m_lastShown;
    QTimer m_pending;
};

} // namespace burb
