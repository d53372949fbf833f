/*
 * Checks that the link validator gives the same verdict for arbitrary text with and without a
 * leading space and a trailing newline, and traps if the two differ.
 */
#include <QString>

#include <cstddef>
#include <cstdint>

#include "model/YouTubeURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const bool plain = burb::YouTubeURL::valid(text);
    // Surrounding spaces must not change the verdict.
    const bool padded = burb::YouTubeURL::valid(QLatin1Char(' ') + text + QLatin1Char('\n'));
    if (plain != padded)
        __builtin_trap();
    return 0;
}
