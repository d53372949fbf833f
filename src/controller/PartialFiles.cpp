#include "PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "controller/OutputFile.h"

namespace burb::PartialFiles {

QStringList find(const QString &folder, const QString &outputBase)
{
    // Names are compared as text: a title may hold wildcard characters.
    const QString prefix = outputBase + QLatin1Char('.');
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        // For the base "Clip", "Clip.f137.mp4.part-Frag3" matches by ".part" inside. "Clip.part"
        // leaves just "part", its dot being in the prefix, hence the second test.
        if (rest.contains(QLatin1String(".part")) || rest.startsWith(QLatin1String("part"))
            || rest.endsWith(QLatin1String("ytdl")))
            found << entry.absoluteFilePath();
    }
    return found;
}

int remove(const QString &folder, const QString &outputBase)
{
    int removed = 0;
    for (const QString &path : find(folder, outputBase)) {
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

int removeAllButFinished(const QString &folder, const QString &outputBase)
{
    // Only what yt-dlp makes for the job: its partial files, the finished
    // streams ("<base>.f137.mp4") and the merge's ".temp." file. Subtitles,
    // pictures or another container of the same name stay.
    static const QRegularExpression ownMade(QStringLiteral("\\A(?:f[0-9A-Za-z_-]+|temp)\\.[0-9A-Za-z]+\\z"));
    const QString prefix = outputBase + QLatin1Char('.');
    QStringList doomed = find(folder, outputBase);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(prefix) && ownMade.match(QStringView(name).mid(prefix.size())).hasMatch())
            doomed << entry.absoluteFilePath();
    }
    int removed = 0;
    for (const QString &path : doomed) {
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

bool removeBrokenStream(const QString &destination)
{
    // Without a ".ytdl" file beside the stream nothing is touched, not even its ".part".
    if (destination.isEmpty() || !QFileInfo::exists(destination + QStringLiteral(".ytdl")))
        return false;
    const QFileInfo stream(destination);
    const QString prefix = stream.fileName() + QStringLiteral(".part");
    bool removed = QFile::remove(destination + QStringLiteral(".ytdl"));
    const QFileInfoList entries = QDir(stream.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // "<stream>.part", "<stream>.part-FragN", "<stream>.part-FragN.part"
        const QString name = entry.fileName();
        if ((name == prefix || name.startsWith(prefix + QStringLiteral("-Frag"))) && QFile::remove(entry.absoluteFilePath()))
            removed = true;
    }
    return removed;
}

int removeFragments(const QString &folder, const QString &outputBase)
{
    int removed = 0;
    for (const QString &path : find(folder, outputBase)) {
        if (QFileInfo(path).fileName().contains(QLatin1String(".part-Frag")) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

void removeFragment(const QString &destination, int fragment)
{
    // Exact names, so fragment 7 takes "….part-Frag7" and "….part-Frag7.part" but leaves fragment
    // 70. A file that is not there is no error.
    const QString stem = destination + QStringLiteral(".part-Frag") + QString::number(fragment);
    QFile::remove(stem);
    QFile::remove(stem + QStringLiteral(".part"));
}

} // namespace burb::PartialFiles
