/*
 * Finds the sound module on the first play, keeps the function it exports and calls that for each
 * croak. The search result and any paths set by hand live in one static Module, which load(),
 * modulePaths() and setModulePaths() share.
 */
#include "KwaSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>
#include <QUrl>

namespace burb {

namespace {
Q_LOGGING_CATEGORY(kwaLog, "burblet.kwa")

using PlayFunction = QObject *(*)(QObject *, const QUrl *);

struct Module {
    bool tried = false;
    PlayFunction play = nullptr;
    QStringList paths;
    bool pathsSet = false;
};

Module &module()
{
    static Module m;
    return m;
}

PlayFunction load()
{
    Module &m = module();
    if (m.tried)
        return m.play;
    // Set before the search, so a failed one is not repeated at each croak; setModulePaths()
    // clears it.
    m.tried = true;
    for (const QString &path : KwaSound::modulePaths()) {
        // Destroying a QLibrary does not unload it, so the returned function stays valid.
        QLibrary library(path);
        if (!library.load()) {
            qCDebug(kwaLog) << "no sound module at" << path << library.errorString();
            continue;
        }
        // Stays loaded for the rest of the run: sounds of it may be alive.
        if ((m.play = reinterpret_cast<PlayFunction>(library.resolve("burb_kwa_play"))))
            return m.play;
        library.unload();
    }
    qCWarning(kwaLog) << "the sound module was not found; the frog stays silent";
    return nullptr;
}
} // namespace

QStringList KwaSound::modulePaths()
{
    const Module &m = module();
    // A flag and not a test for emptiness: an empty list set by hand means no module is tried.
    if (m.pathsSet)
        return m.paths;
    const QString here = QCoreApplication::applicationDirPath();
    return {QDir(here).filePath(QStringLiteral(BURB_KWA_MODULE_NAME)),
        QDir::cleanPath(QDir(here).filePath(QStringLiteral(BURB_KWA_MODULE_FROM_BIN)))};
}

void KwaSound::setModulePaths(QStringList paths)
{
    Module &m = module();
    m.paths = std::move(paths);
    m.pathsSet = true;
    m.tried = false;
    m.play = nullptr;
}

QObject *KwaSound::play(QObject *parent, const QUrl &source)
{
    const PlayFunction play = load();
    return play ? play(parent, &source) : nullptr;
}

} // namespace burb
