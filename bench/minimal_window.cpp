// The yardstick: the smallest Qt Widgets window of the same size.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "ChildProbe.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.resize(980, 760);
    burbbench::ChildProbe probe(&window, burbbench::idleSecondsArgument(argc, argv));
    window.show();
    return app.exec();
}
