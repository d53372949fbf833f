#pragma once

class QObject;

namespace burb {

// Loads Qt's own Russian texts (file dialogs, the text field's menu,
// standard buttons) so that they match the window, whatever the system's
// language. False when Qt's translations are not installed.
bool installQtTranslations(QObject *owner);

} // namespace burb
