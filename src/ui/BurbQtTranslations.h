#pragma once

#include <QStringList>

class QObject;

namespace burb {

enum class UiLanguage { russian, english };

// English when English comes before Russian among the user's preferred
// languages (QLocale::uiLanguages(), as "en-US"); Russian otherwise, and for
// "C" or an empty list, since the window was written in Russian.
bool preferEnglish(const QStringList &uiLanguages);

// The language the system asks for, by preferEnglish().
UiLanguage systemUiLanguage();

// Installs Burblet's texts in `language` and Qt's own to match (file
// dialogs, the text field's menu, standard buttons): Qt's Russian for
// Russian, none for English, which is Qt's own. The translators belong to
// `owner`. False when a translation could not be loaded; what did load stays.
bool installTranslations(QObject *owner, UiLanguage language);
// The same in the language the system asks for.
bool installTranslations(QObject *owner);

} // namespace burb
