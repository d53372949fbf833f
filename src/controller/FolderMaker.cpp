/*
 * Makes sure a folder exists, and when that fails, climbs from the wanted path to its nearest
 * existing ancestor to find a reason to report.
 */
#include "FolderMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace burb {

Result<void> makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return {};
    if (QDir().mkpath(path))
        return {};
    // mkpath gives no reason; find the nearest part of the path that exists.
    QFileInfo existing(path);
    // At the root both paths are equal, which ends the climb even when nothing exists. For /a/b/c
    // with only /a there, it stops at /a.
    while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    if (existing.exists() && !existing.isDir())
        return Error::platform(QCoreApplication::translate("FolderMaker", "«%1» — это файл, а не папка.")
                                   .arg(existing.absoluteFilePath()));
    if (existing.exists() && !existing.isWritable())
        return Error::platform(
            QCoreApplication::translate("FolderMaker", "нет прав на запись в «%1».").arg(existing.absoluteFilePath()));
    return Error::platform(QCoreApplication::translate("FolderMaker", "не удалось создать папку «%1».").arg(path));
}

} // namespace burb
