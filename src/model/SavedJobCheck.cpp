#include "SavedJobCheck.h"

#include <QDir>

#include "model/YouTubeURL.h"

namespace burb::SavedJobCheck {

std::optional<Problem> problem(const DownloadJob &job)
{
    if (!YouTubeURL::valid(job.url))
        return Problem::notAVideoLink;
    const QString &base = job.outputBase;
    if (base.isEmpty() || base == u"." || base == u".." || base.contains(QLatin1Char('/')) || base.contains(QChar(0)))
        return Problem::nameLeavesFolder;
    if (!QDir::isAbsolutePath(job.folderPath) || job.folderPath.contains(QChar(0)))
        return Problem::folderNotAbsolute;
    return std::nullopt;
}

} // namespace burb::SavedJobCheck
