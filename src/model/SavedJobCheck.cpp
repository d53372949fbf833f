#include "SavedJobCheck.h"

#include <QDir>

#include "model/YouTubeURL.h"

namespace burb::SavedJobCheck {

std::optional<QString> problem(const DownloadJob &job)
{
    if (!YouTubeURL::valid(job.url))
        return QStringLiteral("ссылка не ведёт на видео YouTube");
    const QString &base = job.outputBase;
    if (base.isEmpty() || base == u"." || base == u".." || base.contains(QLatin1Char('/'))
        || base.contains(QChar(0)))
        return QStringLiteral("имя файла выводит за пределы папки");
    if (!QDir::isAbsolutePath(job.folderPath) || job.folderPath.contains(QChar(0)))
        return QStringLiteral("папка задана не полным путём");
    return std::nullopt;
}

} // namespace burb::SavedJobCheck
