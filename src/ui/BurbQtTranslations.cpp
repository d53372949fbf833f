#include "BurbQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace burb {

namespace {

// Takes over a translator whose load has already been tried. On failure it is deleted at once
// instead of staying with its owner unused.
bool install(QTranslator *texts, bool loaded)
{
    if (!loaded || !QCoreApplication::installTranslator(texts)) {
        delete texts;
        return false;
    }
    return true;
}

} // namespace

bool preferEnglish(const QStringList &uiLanguages)
{
    for (const QString &tag : uiLanguages) {
        // Cuts the tag at the first "-" or "_": "en-US" and "en_GB" both give "en". For "de-DE",
        // "ru-RU", "en-US" the first is passed over and the second decides for Russian.
        const QString language = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == u"en")
            return true;
        if (language == u"ru")
            return false;
    }
    return false;
}

UiLanguage systemUiLanguage()
{
    return preferEnglish(QLocale::system().uiLanguages()) ? UiLanguage::english : UiLanguage::russian;
}

bool installTranslations(QObject *owner, UiLanguage language)
{
    if (language == UiLanguage::english) {
        // Qt's own texts are English already; only ours need a translation.
        auto *texts = new QTranslator(owner);
        return install(texts, texts->load(QStringLiteral(":/i18n/burblet_en.qm")));
    }
    // Burblet's texts are written in Russian: they need only their plural
    // forms («1 процент», «2 процента», «5 процентов»), and Qt's texts a
    // translation.
    auto *plurals = new QTranslator(owner);
    const bool pluralsIn = install(plurals, plurals->load(QStringLiteral(":/i18n/burblet_ru.qm")));
    auto *qtTexts = new QTranslator(owner);
    const bool qtIn = install(qtTexts,
        qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    return pluralsIn && qtIn;
}

bool installTranslations(QObject *owner)
{
    return installTranslations(owner, systemUiLanguage());
}

} // namespace burb
