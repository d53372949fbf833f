#pragma once

#include <QString>

#include "model/Result.h"

namespace burb {

// Creates a folder with its parents; the error names the reason in Russian.
Result<void> makeFolder(const QString &path);

} // namespace burb
