// With bench/screens.cpp, the screenshot program in English: the same
// scenes, drawn once the English texts are in (scripts/screenshots.sh).

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "ui/BurbQtTranslations.h"

namespace {

// Runs as the application object is made, before any window exists.
void installEnglish()
{
    if (!burb::installTranslations(QCoreApplication::instance(), burb::UiLanguage::english)) {
        std::fprintf(stderr, "the English texts are missing\n");
        std::exit(1);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglish)
