/*
 * Tests a saved job's link, output name and folder path, in that order, and returns the text for
 * the first that fails.
 */
#include "SavedJobCheck.h"

#include <QCoreApplication>
#include <QDir>

#include "model/YouTubeURL.h"

namespace burb::SavedJobCheck {

std::optional<QString> problem(const DownloadJob &job)
{
    if (!YouTubeURL::valid(job.url))
        return QCoreApplication::translate("SavedJobCheck", "ссылка не ведёт на видео YouTube");
    const QString &base = job.outputBase;
    // A slash would make the base a path, and "." and ".." name folders, not files.
    if (base.isEmpty() || base == u"." || base == u".." || base.contains(QLatin1Char('/')) || base.contains(QChar(0)))
        return QCoreApplication::translate("SavedJobCheck", "имя файла выводит за пределы папки");
    if (!QDir::isAbsolutePath(job.folderPath) || job.folderPath.contains(QChar(0)))
        return QCoreApplication::translate("SavedJobCheck", "папка задана не полным путём");
    return std::nullopt;
}

} // namespace burb::SavedJobCheck
