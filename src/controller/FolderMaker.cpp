#include "FolderMaker.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <QFileInfo>

namespace burb {

std::optional<FolderProblem> makeFolder(const QString &path)
{
    if (QFile::encodeName(path).size() >= PATH_MAX)
        return FolderProblem{FolderProblem::Kind::tooLong, path.left(60) + QStringLiteral("…")};
    if (QFileInfo(path).isDir())
        return std::nullopt;
    if (QDir().mkpath(path))
        return std::nullopt;
    // mkpath gives no reason; find the nearest part of the path that exists.
    QFileInfo existing(path);
    while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    if (existing.exists() && !existing.isDir())
        return FolderProblem{FolderProblem::Kind::isFile, existing.absoluteFilePath()};
    if (existing.exists() && !existing.isWritable())
        return FolderProblem{FolderProblem::Kind::notWritable, existing.absoluteFilePath()};
    return FolderProblem{FolderProblem::Kind::cannotMake, path};
}

} // namespace burb
