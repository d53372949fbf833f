#include "JobProgress.h"

#include <algorithm>
#include <cmath>

namespace burb {

namespace {

// The merge takes its share at the end; a single stream keeps a sliver back
// for yt-dlp's post-processing, so that only completion shows 100 %.
constexpr double mergeShare = 0.05;
constexpr double singleStreamCeiling = 0.999;
// Before sizes are known: video is most of the bytes.
constexpr double videoShareGuess = 0.9;

} // namespace

void JobProgress::reset(double floor)
{
    *this = JobProgress();
    m_value = std::clamp(floor, 0.0, 1.0);
}

QList<double> JobProgress::shares() const
{
    const int n = std::max(1, m_streams);
    const bool allSized
        = m_sizes.size() >= n && std::all_of(m_sizes.begin(), m_sizes.begin() + n, [](double s) { return s > 0; });
    QList<double> result;
    // Sizes count once all n are known: 900 and 100 bytes give shares of 0.9 and 0.1.
    if (allSized) {
        double total = 0;
        for (int i = 0; i < n; ++i)
            total += m_sizes.at(i);
        for (int i = 0; i < n; ++i)
            result << m_sizes.at(i) / total;
    } else if (n == 2) {
        result << videoShareGuess << 1.0 - videoShareGuess;
    } else {
        for (int i = 0; i < n; ++i)
            result << 1.0 / n;
    }
    return result;
}

double JobProgress::computed() const
{
    const int n = std::max(1, m_streams);
    const QList<double> share = shares();
    if (n == 1)
        return std::min(m_done.value(0), singleStreamCeiling);
    const double streamsPart = 1.0 - mergeShare;
    if (m_merging)
        return streamsPart;
    // With shares 0.9 and 0.1, the video half done and the audio not begun, the result is 0.95 ×
    // 0.45 = 0.4275.
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += share.at(i) * m_done.value(i);
    return streamsPart * sum;
}

void JobProgress::grow(int index)
{
    while (m_done.size() <= index)
        m_done << 0.0;
    while (m_sizes.size() <= index)
        m_sizes << 0.0;
    while (m_paths.size() <= index)
        m_paths << QString();
}

void JobProgress::forgetStream(const QString &destination)
{
    // An unknown path falls back to the current stream. The value is recomputed without feed()'s
    // maximum, so it can drop, even below the floor given to reset().
    const qsizetype found = m_paths.indexOf(destination);
    const int index = found >= 0 ? int(found) : std::max(0, m_index);
    grow(index);
    m_done[index] = 0.0;
    m_merging = false;
    m_value = computed();
}

std::optional<double> JobProgress::bytesStillNeeded() const
{
    double missing = 0.0;
    double total = 0.0;
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        if (m_sizes.at(i) <= 0)
            continue;
        missing += m_sizes.at(i) * (1.0 - std::clamp(m_done.value(i), 0.0, 1.0));
        total += m_sizes.at(i);
    }
    if (total <= 0)
        return std::nullopt;
    // ffmpeg writes the streams once more as one file before they go.
    if (std::max(1, m_streams) > 1)
        missing += total;
    return missing;
}

JobStatus::Part JobProgress::part() const
{
    // The command line asks for the video first, then the audio.
    if (m_streams != 2)
        return JobStatus::Part::whole;
    return m_index >= 1 ? JobStatus::Part::audio : JobStatus::Part::video;
}

std::optional<double> JobProgress::feed(const YtDlpEvent &event)
{
    using Kind = YtDlpEvent::Kind;
    switch (event.kind) {
    case Kind::formats:
        m_streams = event.streams;
        return std::nullopt;
    case Kind::destination:
        // Progress events carry no stream index here, so moving on at each destination is what
        // files them under the right stream.
        ++m_index;
        grow(m_index);
        m_paths[m_index] = event.path;
        return std::nullopt;
    case Kind::alreadyDownloaded:
        if (!event.streamFile)
            return std::nullopt;
        // A stream finished by an earlier attempt counts as whole.
        ++m_index;
        grow(m_index);
        m_done[m_index] = 1.0;
        break;
    case Kind::merging:
        m_merging = true;
        break;
    case Kind::progress: {
        const int index = std::max(0, m_index);
        grow(index);
        m_done[index] = event.progress.fraction;
        if (event.progress.totalBytes)
            m_sizes[index] = *event.progress.totalBytes;
        break;
    }
    default:
        return std::nullopt;
    }
    // The estimate can sink, for instance when sizes arrive and change the shares; the old value
    // then stands.
    const double next = std::max(m_value, computed());
    if (next == m_value)
        return std::nullopt;
    m_value = next;
    return m_value;
}

} // namespace burb
