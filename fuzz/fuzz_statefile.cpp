#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include "model/PersistedData.h"
#include "model/StateFileScanner.h"

namespace {

// What QJsonDocument writes for the same data; the state file is written
// without it and must come out byte for byte the same.
QByteArray qtWritten(const burb::PersistedData &data)
{
    QJsonArray jobs;
    for (const burb::DownloadJob &job : data.jobs)
        jobs.append(job.toJson());
    const QJsonObject root{
        {QStringLiteral("jobs"), jobs},
        {QStringLiteral("folder"), data.folder},
        {QStringLiteral("cookiesBrowser"), data.cookiesBrowser},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The fast scan, when it reads the bytes at all, must read what
    // QJsonDocument reads, and fromJson must accept exactly what it accepts.
    const auto reference = burb::PersistedData::fromJsonViaDocument(bytes);
    const auto scanned = burb::StateFileScanner::scan(bytes);
    if (scanned && (!reference || !(*scanned == reference.value())))
        __builtin_trap();
    // Read by two threads wherever a job seems to start after the middle.
    const auto split = burb::StateFileScanner::scan(bytes, 0);
    if (split.has_value() != scanned.has_value() || (split && !(*split == *scanned)))
        __builtin_trap();
    const auto decoded = burb::PersistedData::fromJson(bytes);
    if (decoded.ok() != reference.ok())
        __builtin_trap();
    if (!decoded)
        return 0;
    // Whatever was read must survive being saved and read back unchanged.
    const QByteArray encoded = decoded.value().toJson();
    if (encoded != qtWritten(decoded.value()))
        __builtin_trap();
    const auto again = burb::PersistedData::fromJson(encoded);
    if (!again || !(again.value() == decoded.value()))
        __builtin_trap();
    return 0;
}
