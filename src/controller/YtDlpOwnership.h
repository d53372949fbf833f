#pragma once

#include <QString>

#include "controller/YtDlpUpdater.h"

namespace burb {

// Whether the yt-dlp in use is Burblet's to replace by itself: the plain file
// its own update put in ~/.local/bin and nobody changed since, or any file
// there once the user said yes; and the channel the user chose its updates
// from. Kept in a small file beside the state.
class YtDlpOwnership {
public:
    // `memoryPath` empty: nothing is kept, and nothing may be replaced unasked.
    explicit YtDlpOwnership(QString memoryPath);

    // Burblet's own update has just put `path` in place.
    void installed(const QString &path);
    // `inUse` is the update's `target`, a plain file, and Burblet's (or the user allows it).
    bool mayReplace(const QString &inUse, const QString &target) const;
    bool userAllows() const { return m_userAllows; }
    void setUserAllows(bool allows);
    YtDlpChannel channel() const { return m_channel; }
    void setChannel(YtDlpChannel channel);

private:
    void save() const;

    QString m_memoryPath;
    QString m_path;
    qint64 m_size = -1;
    qint64 m_modifiedMs = -1;
    bool m_userAllows = false;
    YtDlpChannel m_channel = YtDlpChannel::stable;
};

} // namespace burb
