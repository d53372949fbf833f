#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "PersistedData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto decoded = burb::PersistedData::fromJson(bytes);
    if (!decoded)
        return 0;
    // Whatever was read must survive being saved and read back unchanged.
    const QByteArray encoded = decoded.value().toJson();
    const auto again = burb::PersistedData::fromJson(encoded);
    if (!again || !(again.value() == decoded.value()))
        __builtin_trap();
    return 0;
}
