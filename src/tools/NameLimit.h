#pragma once

#include <QByteArray>
#include <QString>

#include "model/FileName.h"

namespace burb::NameLimit {

// The bytes a file name may have in `folder` (statvfs's f_namemax), read at
// its nearest part that exists; 255, the common limit, when none can be read.
int of(const QString &folder);

// What a name may hold in `folder`: its bytes, and for a file system that
// keeps names in UTF-16 (FAT, exFAT, NTFS) its 255 code units as well.
FileName::NameRoom roomOf(const QString &folder);

// The same for a file system of `type` (as /proc/self/mountinfo names it:
// "ext4", "vfat", "fuseblk", …) whose names hold `nameMax` bytes. Linux gives
// FAT and exFAT 1530 as f_namemax (255 characters of up to 6 bytes), exfat-fuse
// and ntfs-3g 255, yet a name there is 255 UTF-16 code units, whatever its bytes.
FileName::NameRoom roomFor(const QByteArray &type, int nameMax);

} // namespace burb::NameLimit
