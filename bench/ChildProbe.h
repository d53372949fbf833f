#pragma once

// What a benchmarked window program reports on its standard output:
//   "painted"            when its window has painted for the first time;
//   "rss <kB>"           its resident memory, 2 s after that;
//   "cpu <percent>"      CPU used over the following seconds given by
//                        --idle-seconds (0: skip), in percent of one core.
// Then it exits. With --then hide or --then minimise the window is hidden or
// minimised right after its first paint, so both figures are of that state.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <sys/resource.h>
#include <time.h>

namespace burbbench {

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

inline double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

enum class Then { stay, hide, minimise };

class ChildProbe : public QObject {
public:
    ChildProbe(QWidget *window, int idleSeconds, Then then = Then::stay)
        : m_window(window), m_idleSeconds(idleSeconds), m_then(then)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Report once this paint has been delivered.
            QTimer::singleShot(0, this, [this] {
                std::printf("painted\n");
                std::fflush(stdout);
                // The 2 s that follow let the change settle before the measure.
                if (m_then == Then::hide)
                    m_window->hide();
                else if (m_then == Then::minimise)
                    m_window->showMinimized();
                QTimer::singleShot(2000, this, [this] { measure(); });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void measure()
    {
        std::printf("rss %ld\n", residentKb());
        std::fflush(stdout);
        if (m_idleSeconds <= 0) {
            QCoreApplication::quit();
            return;
        }
        const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
        QTimer::singleShot(m_idleSeconds * 1000, this, [cpu0, wall0] {
            std::printf("cpu %.3f\n", 100.0 * (cpuSeconds() - cpu0) / (wallSeconds() - wall0));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    QWidget *m_window;
    int m_idleSeconds;
    Then m_then;
    bool m_painted = false;
};

inline int idleSecondsArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--idle-seconds")
            return QByteArray(argv[i + 1]).toInt();
    return 0;
}

inline Then thenArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--then") {
            const QByteArray what(argv[i + 1]);
            return what == "hide" ? Then::hide : what == "minimise" ? Then::minimise : Then::stay;
        }
    return Then::stay;
}

} // namespace burbbench
