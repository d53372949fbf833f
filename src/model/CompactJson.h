#pragma once

#include <QByteArray>
#include <QStringView>

// Writes JSON values straight into a buffer, byte for byte as
// QJsonDocument::toJson(QJsonDocument::Compact) writes them, without building
// a QJsonObject tree first.
namespace burb::CompactJson {

// A quoted string: UTF-8, with the same escapes, and \uXXXX for an unpaired
// surrogate.
void appendString(QByteArray &out, QStringView text);
void appendInteger(QByteArray &out, qint64 value);
// A whole number within ±2^53 as an integer, other finite values in the
// shortest form that reads back the same, null for NaN and infinities.
void appendNumber(QByteArray &out, double value);

} // namespace burb::CompactJson
