#include "NameLimit.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/statvfs.h>

namespace burb::NameLimit {

int of(const QString &folder)
{
    // A folder not made yet takes the limit of the one it will be made in.
    QFileInfo place(folder);
    while (!place.exists() && place.absoluteFilePath() != place.absolutePath())
        place = QFileInfo(place.absolutePath());
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(place.absoluteFilePath()).constData(), &info) != 0 || info.f_namemax == 0)
        return 255;
    return int(std::min<unsigned long>(info.f_namemax, 4096));
}

} // namespace burb::NameLimit
