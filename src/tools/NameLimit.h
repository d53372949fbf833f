#pragma once

#include <QString>

namespace burb::NameLimit {

// The bytes a file name may have in `folder` (statvfs's f_namemax), read at
// its nearest part that exists; 255, the common limit, when none can be read.
int of(const QString &folder);

} // namespace burb::NameLimit
