#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "model/VideoInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto result = burb::VideoInfo::fromJSON(bytes);
    if (result) {
        const burb::VideoInfo &info = result.value();
        // A decoded record always has an id, and a size only when it is positive.
        if (info.id.isEmpty())
            __builtin_trap();
        if (info.estimatedBytes && *info.estimatedBytes <= 0)
            __builtin_trap();
    } else if (result.error().description().isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
