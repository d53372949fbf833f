#pragma once

#include <QObject>

#include "controller/InstallOutcome.h"
#include "tools/YtDlpVersion.h"

#include <optional>

namespace burb {

// Which of yt-dlp's releases an update follows: its stable releases, or the
// nightly builds the same project publishes and signs with the same key.
enum class YtDlpChannel : quint8 { stable, nightly };

// Fetches and installs yt-dlp for the controller, which starts and follows
// it; the real one talks to the network, tests supply their own.
class YtDlpUpdater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `installed`: the version in use, which no older release may replace.
    virtual void start(const std::optional<YtDlpVersion> &installed) = 0;
    // Ends a running install at once; finished() follows.
    virtual void cancel() = 0;
    // Asks which release is the newest; newestFound() follows.
    virtual void lookUpNewest() = 0;
    // Where an install puts yt-dlp.
    virtual QString targetPath() const = 0;
    // The channel both an install and a look-up ask; stable unless set.
    void setChannel(YtDlpChannel channel) { m_channel = channel; }
    YtDlpChannel channel() const { return m_channel; }

signals:
    // Bytes of the yt-dlp file so far; total is -1 while unknown.
    void progress(qint64 received, qint64 total);
    void finished(const burb::InstallOutcome &outcome);
    // None when the answer could not be had or read.
    void newestFound(const std::optional<burb::YtDlpVersion> &newest);

private:
    YtDlpChannel m_channel = YtDlpChannel::stable;
};

} // namespace burb
