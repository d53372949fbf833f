#pragma once

#include <QString>

namespace burb::FileName {

// What yt-dlp may add to the base name, in bytes: ".f251.webm.part-Frag12345.part"
// and the like, with room to spare.
constexpr int suffixReserve = 40;

// What one name may hold in a folder's file system.
struct NameRoom {
    // Bytes of UTF-8: statvfs's f_namemax (255 on most, 143 on eCryptfs).
    int bytes = 255;
    // UTF-16 code units, in which FAT and exFAT count (255); 0: no such limit.
    int units = 0;
    NameRoom(int bytes = 255, int units = 0) : bytes(bytes), units(units) { }
    bool operator==(const NameRoom &) const = default;
};

// The base of the output file name: "<title> [<id>]" with the characters no
// file system takes (FAT's and control characters among them) replaced, and
// the title cut at a character boundary to 120 characters and to what fits
// the folder's names once yt-dlp's suffixes are added. The base ends in
// "]" and yt-dlp's suffixes follow it, so no name ends in a dot or a space,
// which FAT drops.
QString safeBase(const QString &title, const QString &id, NameRoom room = {});

} // namespace burb::FileName
