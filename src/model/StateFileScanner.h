#pragma once

#include <QByteArrayView>

#include <optional>

#include "model/PersistedData.h"

namespace burb::StateFileScanner {

// Decodes the state file straight from its bytes, without a QJsonDocument, in
// the form the application writes it: any spacing and key order, but no
// unknown or repeated keys, no \u escapes, nothing that is not an expected
// field. Anything else, well-formed or not, gives no value and is left to
// PersistedData::fromJsonViaDocument, which has the last word. A value, when
// there is one, is the one that decoding gives too. A job list longer than
// `splitAbove` bytes is read by two threads.
std::optional<PersistedData> scan(QByteArrayView bytes, qsizetype splitAbove = 1 << 20);

} // namespace burb::StateFileScanner
