#pragma once

#include <QString>

namespace burb::FileName {

// What yt-dlp may add to the base name, in bytes: ".f251.webm.part-Frag12345.part"
// and the like, with room to spare.
constexpr int suffixReserve = 40;

// The base of the output file name: "<title> [<id>]" with the characters no
// file system takes (FAT's and control characters among them) replaced, and
// the title cut at a character boundary to 120 characters and to what fits
// a folder whose names hold `nameMax` bytes (255 on most, 143 on eCryptfs)
// once yt-dlp's suffixes are added.
QString safeBase(const QString &title, const QString &id, int nameMax = 255);

} // namespace burb::FileName
