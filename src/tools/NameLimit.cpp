#include "NameLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

#include <sys/statvfs.h>

namespace burb::NameLimit {

namespace {

// A folder not made yet takes the limit of the one it will be made in.
QString nearestThatExists(const QString &folder)
{
    QFileInfo place(folder);
    while (!place.exists() && place.absoluteFilePath() != place.absolutePath())
        place = QFileInfo(place.absolutePath());
    return place.absoluteFilePath();
}

int bytesAt(const QString &place)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(place).constData(), &info) != 0 || info.f_namemax == 0)
        return 255;
    return int(std::min<unsigned long>(info.f_namemax, 4096));
}

} // namespace

int of(const QString &folder)
{
    return bytesAt(nearestThatExists(folder));
}

FileName::NameRoom roomOf(const QString &folder)
{
    const QString place = nearestThatExists(folder);
    return roomFor(QStorageInfo(place).fileSystemType(), bytesAt(place));
}

FileName::NameRoom roomFor(const QByteArray &type, int nameMax)
{
    const QByteArray name = type.toLower();
    // ntfs-3g and exfat-fuse both mount as "fuseblk".
    static const QList<QByteArray> utf16{"vfat", "msdos", "fat", "exfat", "ntfs", "ntfs3", "fuseblk"};
    const bool counted = utf16.contains(name)
        || (name.startsWith("fuse.") && (name.contains("fat") || name.contains("ntfs")));
    if (!counted)
        return FileName::NameRoom(nameMax, 0);
    // There f_namemax counts characters (fuseblk says 255) or six bytes each
    // (FAT's 1530): the 255 units are the limit, and they take at most 765
    // bytes of UTF-8 (3 a unit; a pair of units, 4).
    return FileName::NameRoom(std::max(nameMax, 3 * 255), 255);
}

} // namespace burb::NameLimit
