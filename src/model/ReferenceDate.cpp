/*
 * Reads the system clock in the saved dates' scale.
 */
#include "ReferenceDate.h"

#include <QDateTime>

namespace burb::ReferenceDate {

double now()
{
    return fromUnixMilliseconds(QDateTime::currentMSecsSinceEpoch());
}

} // namespace burb::ReferenceDate
