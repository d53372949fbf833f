// The yardstick: the smallest Qt Widgets window of the same size. With
// --animate-ms N it also repaints an area of the gauge's size every N ms
// with one flat colour: what any widget animated at that rate costs.
#include <QApplication>
#include <QBasicTimer>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ChildProbe.h"

namespace {
class Flat : public QWidget {
public:
    explicit Flat(int intervalMs) : m_intervalMs(intervalMs)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedHeight(43);
    }

protected:
    void showEvent(QShowEvent *) override { m_timer.start(m_intervalMs, Qt::CoarseTimer, this); }
    void timerEvent(QTimerEvent *) override
    {
        ++m_frame;
        update();
    }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(30, 100 + m_frame % 100, 50)); }

private:
    const int m_intervalMs;
    QBasicTimer m_timer;
    int m_frame = 0;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hello"), &window));
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--animate-ms") == 0)
            layout->addWidget(new Flat(std::max(1, std::atoi(argv[i + 1]))));
    window.resize(980, 760);
    burbbench::ChildProbe probe(
        &window, burbbench::idleSecondsArgument(argc, argv), burbbench::thenArgument(argc, argv));
    window.show();
    return app.exec();
}
