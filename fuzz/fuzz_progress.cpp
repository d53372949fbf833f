#include <QString>

#include <cstddef>
#include <cstdint>

#include "ProgressParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto fraction = burb::ProgressParser::percentage(line);
    // Written so that NaN fails as well.
    if (fraction && !(*fraction >= 0.0 && *fraction <= 1.0))
        __builtin_trap();
    return 0;
}
