#include <QApplication>

#include "ui/BurbletApp.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    burb::BurbletApp burblet(app);
    return burblet.run();
}
