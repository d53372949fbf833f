#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "tools/YtDlpVersion.h"

namespace burb {

class VersionProbe;

// Whether the yt-dlp found can run Burblet's commands, and if not, why: the
// one answer the link analysis, the download and the window's notice share.
struct YtDlpCheck {
    enum class Problem : quint8 {
        none,
        missing,  // no yt-dlp where the tools are looked for
        unprobed, // found, its version not known yet
        outdated, // it would refuse the command line
        stale,    // it runs, but YouTube has likely moved on since its release
        brokenBySite, // downloads fail as if YouTube changed under it: `newest` when a newer one is out
    };
    Problem problem = Problem::missing;
    QString path;                        // empty when missing
    std::optional<YtDlpVersion> version; // when known
    // brokenBySite: the newer release found, if any; stale: the newer one
    // the last daily look-up named, if any.
    std::optional<YtDlpVersion> newest;
    // brokenBySite: the newest stable release is the one in use and the
    // downloads still fail so: the nightly builds are offered.
    bool nightlyOffered = false;

    // Worth running: found and not known to refuse the command line.
    bool runnable() const { return problem != Problem::missing && problem != Problem::outdated; }

    // `versions` may be none: the version is then not asked about.
    static YtDlpCheck of(const std::optional<QString> &path, const VersionProbe *versions, const QDate &today);
    // The day `now` (the scheduler's clock) falls on, for `stale`.
    static QDate dayOf(double now);
};

} // namespace burb
