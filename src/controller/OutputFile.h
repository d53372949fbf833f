#pragma once

#include <QString>

#include <optional>

namespace burb::OutputFile {

// The finished file of a download: "<outputBase>.<ext>" in the folder, not a
// partial file (".part", ".ytdl"), a merge in progress (".temp.mkv") or a
// single stream (".f137.mp4"), and not empty. Its path, when there is one.
std::optional<QString> find(const QString &folder, const QString &outputBase);

} // namespace burb::OutputFile
