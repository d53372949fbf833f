/*
 * Runs the clipboard helper, ends with the command line's exit code, or starts the application.
 */
#include <QApplication>

#include <cstring>

#include "ui/BurbletApp.h"
#include "ui/ClipboardText.h"

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], burb::ClipboardText::helperOption) == 0)
        return burb::ClipboardText::runHelper(argc, argv);
    const burb::BurbletApp::Start start = burb::BurbletApp::readCommandLine(argc, argv);
    if (start.exitCode)
        return *start.exitCode;
    QApplication app(argc, argv);
    // Declared after `app`, so it is destroyed first, while the QApplication still exists.
    burb::BurbletApp burblet(app, start.link);
    return burblet.run();
}
