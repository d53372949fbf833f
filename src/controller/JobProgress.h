#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace burb {

// One progress for a whole download, from yt-dlp's output lines: the video
// stream, the audio stream and the merge share one scale from 0 to 1, and it
// never goes down, although yt-dlp counts each stream from 0 % again.
class JobProgress {
public:
    // A new attempt; what it shows never falls below `floor`.
    void reset(double floor);

    // Feeds one output line (terminal codes removed); the new progress when
    // the line moved it.
    std::optional<double> feed(const QString &line);

    double value() const { return m_value; }
    // Whether the last line fed was a progress line.
    bool lastWasProgress() const { return m_lastWasProgress; }
    bool merging() const { return m_merging; }

private:
    double computed() const;
    QList<double> shares() const;

    int m_streams = 1;              // as announced by "[info] …: Downloading 1 format(s): A+B"
    int m_index = -1;               // the stream being written; -1 before the first
    QList<double> m_sizes;          // bytes of each stream, as last printed
    QList<double> m_done;           // fraction of each stream
    double m_value = 0.0;
    bool m_merging = false;
    bool m_lastWasProgress = false;
};

} // namespace burb
