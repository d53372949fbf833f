#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QUrl;

namespace burb {

// One croak, played through the sound module, which is loaded at the first
// call. Without the module (or without audio) the croak is silent.
class KwaSound {
public:
    // A sound that plays and is owned by `parent`; nullptr when silent.
    static QObject *play(QObject *parent, const QUrl &source);

    // Where the module is looked for: beside the executable (the build),
    // then where the package installs it.
    static QStringList modulePaths();
    // Tests name the build's module, since their executables live elsewhere.
    static void setModulePaths(QStringList paths);
};

} // namespace burb
