#pragma once

#include <QString>

#include <optional>

#include "controller/YtDlpUpdater.h"
#include "tools/YtDlpVersion.h"

namespace burb {

// The last answer to "which yt-dlp release of this channel is the newest?",
// with when it was asked, kept in a small file beside the state: a start on
// the same day need not ask again, and the answer can still be told.
class NewestRelease {
public:
    // `memoryPath` empty: kept in memory only.
    explicit NewestRelease(QString memoryPath);

    // Seconds from `now` (the scheduler's clock) until the channel should be
    // asked again, `interval` after the last answer; 0 when it should be now:
    // never asked, asked that long ago, or the clock has gone back since.
    double dueIn(YtDlpChannel channel, double now, double interval) const;
    // The newest the last answer for the channel named; none when it named none.
    std::optional<YtDlpVersion> newest(YtDlpChannel channel) const;
    void note(YtDlpChannel channel, double askedAt, const std::optional<YtDlpVersion> &newest);

private:
    QString m_memoryPath;
    std::optional<YtDlpChannel> m_channel; // none: never asked
    double m_askedAt = 0;
    std::optional<YtDlpVersion> m_newest;
};

} // namespace burb
