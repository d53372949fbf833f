#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "model/PersistedData.h"
#include "model/Result.h"

namespace burb::StateStore {

// Far above any real job list; a larger file is not read.
inline constexpr qint64 maxFileBytes = qint64(256) * 1024 * 1024;

// <first generic data folder>/BurbletMaravel/state.json, computed on every call.
QString storagePath();

// No value when the file cannot be read or decoded; never touches the file.
std::optional<PersistedData> load(const QString &path = storagePath());

// Writes the whole file atomically and makes the rename durable.
Result<void> save(const PersistedData &data, const QString &path = storagePath(), const StatusWords &words = {});

// Moves an existing file that failed to load out of the way, so that the next
// save does not destroy it. Returns the new name.
Result<QString> keepDamaged(const QString &path, const QDateTime &now);

} // namespace burb::StateStore
