#include "YtDlpCheck.h"

#include <QDateTime>

#include "controller/VersionProbe.h"
#include "model/ReferenceDate.h"

namespace burb {

YtDlpCheck YtDlpCheck::of(const std::optional<QString> &path, const VersionProbe *versions, const QDate &today)
{
    YtDlpCheck check;
    if (!path)
        return check;
    check.path = *path;
    check.problem = Problem::none;
    if (!versions)
        return check;
    check.version = versions->version(*path);
    if (!check.version) {
        // A file that cannot tell its version is still tried: the run says why it fails.
        if (versions->status(*path) != VersionProbe::Status::unreadable)
            check.problem = Problem::unprobed;
    } else if (check.version->outdated()) {
        check.problem = Problem::outdated;
    } else if (check.version->stale(today)) {
        check.problem = Problem::stale;
    }
    return check;
}

QDate YtDlpCheck::dayOf(double now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(now + ReferenceDate::unixOffsetSeconds), Qt::UTC).date();
}

} // namespace burb
