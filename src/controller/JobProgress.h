#pragma once

#include <QList>
#include <QStringList>

#include <optional>

#include "model/JobStatus.h"
#include "model/YtDlpEvent.h"

namespace burb {

// One progress for a whole download, from yt-dlp's events: the video
// stream, the audio stream and the merge share one scale from 0 to 1, and it
// never goes down, although yt-dlp counts each stream from 0 % again.
class JobProgress {
public:
    // A new attempt; what it shows never falls below `floor`.
    void reset(double floor);

    // Feeds one event; the new progress when the event moved it.
    std::optional<double> feed(const YtDlpEvent &event);

    double value() const { return m_value; }
    // The stream written to `destination` is gone from the disk: it counts
    // from 0 again, and the value may go down to what is really there.
    void forgetStream(const QString &destination);
    bool merging() const { return m_merging; }
    // Bytes the rest of the download still writes, as far as the streams'
    // sizes are known: what is missing of each, and the merged file beside
    // them. None before any size is known.
    std::optional<double> bytesStillNeeded() const;
    // The stream the latest progress is about.
    JobStatus::Part part() const;

private:
    double computed() const;
    QList<double> shares() const;
    void grow(int index);

    int m_streams = 1;     // as announced by "[info] …: Downloading 1 format(s): A+B"
    int m_index = -1;      // the stream being written; -1 before the first
    QList<double> m_sizes; // bytes of each stream, as last printed
    QList<double> m_done;  // fraction of each stream
    QStringList m_paths;   // each stream's file, as announced
    double m_value = 0.0;
    bool m_merging = false;
};

} // namespace burb
