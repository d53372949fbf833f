#include "StateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace burb::StateStore {

QString storagePath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString base = locations.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : locations.first();
    return base + QStringLiteral("/BurbletMaravel/state.json");
}

QUrl storageURL() { return QUrl::fromLocalFile(storagePath()); }

std::optional<PersistedData> load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    auto data = PersistedData::fromJson(bytes);
    if (!data)
        return std::nullopt;
    return data.value();
}

namespace {

// A rename is only durable once the folder holding it is flushed.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

Result<void> save(const PersistedData &data, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Error::platform(QStringLiteral("не удалось создать папку «%1»").arg(folder));

    // Unbuffered: a write error must surface here, not be lost in a flush
    // that commit() does not check.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error::platform(file.errorString());
    const QByteArray bytes = data.toJson();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error::platform(reason);
    }
    if (!file.commit())
        return Error::platform(file.errorString());
    syncFolder(folder);
    return {};
}

Result<QString> keepDamaged(const QString &path, const QDateTime &now)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        // QFile::rename refuses folders; a plain rename handles both.
        if (!QDir().rename(path, target))
            return Error::platform(QStringLiteral("не удалось сохранить повреждённый файл «%1»").arg(path));
    }
    syncFolder(QFileInfo(path).absolutePath());
    return target;
}

} // namespace burb::StateStore
