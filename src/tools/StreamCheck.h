#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a finished file holds its streams whole, as ffprobe measures them:
// a stream much shorter than the longest means a part went missing.
namespace burb::StreamCheck {

// ffprobe's arguments for the streams' lengths of `file`.
QStringList arguments(const QString &file);
// The lengths ffprobe printed, in seconds; none when it said nothing usable.
std::optional<QList<double>> durations(const QString &output);
// No stream shorter than the longest by more than `tolerance` seconds.
bool whole(const QList<double> &durations, double tolerance = 1.0);

} // namespace burb::StreamCheck
