#pragma once

#include <QString>

namespace burb::FileName {

// The base of the output file name: "<title> [<id>]" with characters that are
// unsafe in file names replaced and the title cut to 120 characters.
QString safeBase(const QString &title, const QString &id);

} // namespace burb::FileName
