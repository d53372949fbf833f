#include "JobProgress.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "ProgressParser.h"

namespace burb {

namespace {

// The merge takes its share at the end; a single stream keeps a sliver back
// for yt-dlp's post-processing, so that only completion shows 100 %.
constexpr double mergeShare = 0.05;
constexpr double singleStreamCeiling = 0.999;
// Before sizes are known: video is most of the bytes.
constexpr double videoShareGuess = 0.9;

std::optional<double> streamBytes(const QString &line)
{
    static const QRegularExpression size(QStringLiteral("\\bof\\s+~?\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(B|KiB|MiB|GiB|TiB)\\b"));
    const auto match = size.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    static const QStringList units{QStringLiteral("B"), QStringLiteral("KiB"), QStringLiteral("MiB"),
                                   QStringLiteral("GiB"), QStringLiteral("TiB")};
    return match.captured(1).toDouble() * std::pow(1024.0, units.indexOf(match.captured(2)));
}

} // namespace

void JobProgress::reset(double floor)
{
    *this = JobProgress();
    m_value = std::clamp(floor, 0.0, 1.0);
}

QList<double> JobProgress::shares() const
{
    const int n = std::max(1, m_streams);
    const bool allSized = m_sizes.size() >= n
        && std::all_of(m_sizes.begin(), m_sizes.begin() + n, [](double s) { return s > 0; });
    QList<double> result;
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
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += share.at(i) * m_done.value(i);
    return streamsPart * sum;
}

std::optional<double> JobProgress::feed(const QString &line)
{
    static const QRegularExpression formats(QStringLiteral("^\\[info\\] .*: Downloading \\d+ format\\(s\\): (\\S+)"));
    static const QRegularExpression streamFile(QStringLiteral("\\.f[0-9A-Za-z_-]+\\.[0-9A-Za-z]+ has already been downloaded"));

    m_lastWasProgress = false;
    // Cheap tests first: nearly every line is a progress line.
    if (line.startsWith(QLatin1String("[info] "))) {
        if (const auto match = formats.match(line); match.hasMatch()) {
            m_streams = int(match.captured(1).count(QLatin1Char('+'))) + 1;
            return std::nullopt;
        }
    }
    const auto grow = [this](int index) {
        while (m_done.size() <= index)
            m_done << 0.0;
        while (m_sizes.size() <= index)
            m_sizes << 0.0;
    };
    if (line.startsWith(QLatin1String("[download] Destination: "))) {
        ++m_index;
        grow(m_index);
        return std::nullopt;
    }
    if (line.startsWith(QLatin1String("[download] ")) && line.contains(QLatin1String(" has already been downloaded"))
        && streamFile.match(line).hasMatch()) {
        // A stream finished by an earlier attempt counts as whole.
        ++m_index;
        grow(m_index);
        m_done[m_index] = 1.0;
    } else if (line.startsWith(QLatin1String("[Merger]"))) {
        m_merging = true;
    } else if (const auto fraction = ProgressParser::percentage(line)) {
        m_lastWasProgress = true;
        const int index = std::max(0, m_index);
        grow(index);
        m_done[index] = *fraction;
        if (const auto bytes = streamBytes(line))
            m_sizes[index] = *bytes;
    } else {
        return std::nullopt;
    }
    const double next = std::max(m_value, computed());
    if (next == m_value)
        return std::nullopt;
    m_value = next;
    return m_value;
}

} // namespace burb
