/*
 * Picks a download's finished file out of everything sharing its base name, judging by name and
 * size alone.
 */
#include "OutputFile.h"

#include <QDir>
#include <QFileInfo>

namespace burb::OutputFile {

std::optional<QString> find(const QString &folder, const QString &outputBase)
{
    // Names are compared as text: a title may hold wildcard characters.
    const QString prefix = outputBase + QLatin1Char('.');
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix))
            continue;
        // For the base "Clip", "Clip.mp4" leaves "mp4" and passes, while "Clip.f137.mp4" leaves
        // "f137.mp4", whose dot rules it out.
        const QString ext = name.mid(prefix.size());
        if (ext.isEmpty() || ext.contains(QLatin1Char('.')) || ext == u"part" || ext == u"ytdl")
            continue;
        if (entry.isFile() && entry.size() > 0)
            return entry.absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace burb::OutputFile
