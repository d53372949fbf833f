/*
 * Decodes a JSON description of a video into a VideoInfo. Only the id is required; other fields
 * fall back to a default or stay without a value when they are missing or of the wrong type. The
 * size estimate prefers the sum over the requested formats and falls back to the size fields of
 * the root object.
 */
#include "VideoInfo.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace burb {

namespace {

// A missing key, null or another type gives no value, but an empty string is a value. An empty
// title therefore stays empty and does not get the default.
std::optional<QString> textValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Numbers written as strings are not converted: "12" in quotes gives no value.
std::optional<double> numberValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// "filesize" when it is a number, else "filesize_approx"; the first number
// wins even when it is not positive.
std::optional<double> sizeField(const QJsonObject &object)
{
    if (auto exact = numberValue(object, "filesize"))
        return exact;
    return numberValue(object, "filesize_approx");
}

// A positive size as a whole number of bytes (fraction cut toward zero).
std::optional<qint64> positiveBytes(std::optional<double> size)
{
    if (!size || !std::isfinite(*size))
        return std::nullopt;
    // The range is checked before the cast because converting a double that does not fit is
    // undefined behaviour.
    const double truncated = std::trunc(*size);
    // 2^63 as a double; anything at or above it does not fit.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return std::nullopt;
    const auto bytes = static_cast<qint64>(truncated);
    // Tested after the cut, so 0.5 becomes 0 and counts as unknown.
    if (bytes <= 0)
        return std::nullopt;
    return bytes;
}

// All or nothing, since a partial sum would understate the download. Sizes 1000 and 2000.9 give
// 3000; if one format has no usable size there is no sum, and fromJSON turns to the root's own
// fields.
std::optional<qint64> perFormatSum(const QJsonObject &root)
{
    const QJsonValue formats = root.value(QLatin1String("requested_formats"));
    if (!formats.isArray())
        return std::nullopt;
    const QJsonArray array = formats.toArray();
    if (array.isEmpty())
        return std::nullopt;
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    qint64 sum = 0;
    for (const QJsonValue &element : array) {
        const auto bytes = positiveBytes(sizeField(element.toObject()));
        if (!bytes)
            return std::nullopt;
        // An overflowing sum is out of reach for real files; treat it as unknown.
        if (sum > std::numeric_limits<qint64>::max() - *bytes)
            return std::nullopt;
        sum += *bytes;
    }
    return sum;
}

} // namespace

Result<VideoInfo> VideoInfo::fromJSON(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error::platform(parseError.errorString());
    // Valid JSON can still be an array, which is reported as invalid metadata and not as a parse
    // error.
    if (!document.isObject())
        return Error::fromBurb(BurbError::invalidMetadata());

    const QJsonObject root = document.object();
    const auto id = textValue(root, "id");
    if (!id || id->isEmpty())
        return Error::fromBurb(BurbError::invalidMetadata());

    VideoInfo info;
    info.id = *id;
    // The default title is translated here and stored, so it does not follow a later change of
    // language.
    info.title
        = textValue(root, "title")
              .value_or(
                  QCoreApplication::translate("VideoInfo", "Видео %1", "A title for a video without one").arg(*id));
    if (auto uploader = textValue(root, "uploader"))
        info.uploader = *uploader;
    else
        info.uploader = textValue(root, "channel").value_or(QStringLiteral("YouTube"));
    // Taken as it comes: zero or a negative number is not filtered out.
    info.duration = numberValue(root, "duration");
    info.thumbnail = textValue(root, "thumbnail");
    if (auto sum = perFormatSum(root))
        info.estimatedBytes = sum;
    else
        info.estimatedBytes = positiveBytes(sizeField(root));
    return info;
}

} // namespace burb
