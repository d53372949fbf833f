/*
 * Picks a fragment count that grows with the estimated size.
 */
#include "FragmentPolicy.h"

namespace burb::FragmentPolicy {

qint64 count(std::optional<qint64> estimatedBytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (!estimatedBytes || *estimatedBytes <= 0)
        return 4;
    // Upper bounds are exclusive: exactly 100 MiB already gives 4.
    if (*estimatedBytes < 100 * MiB)
        return 2;
    if (*estimatedBytes < 700 * MiB)
        return 4;
    if (*estimatedBytes < 2000 * MiB)
        return 6;
    return 8;
}

} // namespace burb::FragmentPolicy
