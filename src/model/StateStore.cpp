#include "StateStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace burb::StateStore {

QString storagePath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString base = locations.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : locations.first();
    return base + QStringLiteral("/BurbletMaravel/state.json");
}

namespace {

// No value on a read error or when there is more than `size` bytes: the file
// changed while being read.
std::optional<QByteArray> readToEnd(int fd, qsizetype size)
{
    QByteArray bytes(size + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        total += n;
    }
    if (total > size)
        return std::nullopt;
    bytes.truncate(total);
    return bytes;
}

// Only a regular file, links followed, is read, and only up to the cap: a FIFO
// blocks open() until some writer comes and a device may never end. The type is
// checked before opening so that no device is opened at all; O_NONBLOCK keeps a
// FIFO swapped in after the check from blocking, and fstat then refuses it.
std::optional<QByteArray> readStateFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileBytes)
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxFileBytes)
        bytes = readToEnd(fd, qsizetype(status.st_size));
    ::close(fd);
    return bytes;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
#endif
}

} // namespace

std::optional<PersistedData> load(const QString &path)
{
    const std::optional<QByteArray> bytes = readStateFile(path);
    if (!bytes)
        return std::nullopt;
    auto data = PersistedData::fromJson(*bytes);
    if (!data)
        return std::nullopt;
    return std::move(data.value());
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

Result<void> save(const PersistedData &data, const QString &path, const StatusWords &words)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Error::platform(QCoreApplication::translate("StateStore", "не удалось создать папку «%1»").arg(folder));

    // Unbuffered: a write error must surface here, not be lost in a flush
    // that commit() does not check.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error::platform(file.errorString());
    const QByteArray bytes = data.toJson(words);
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

namespace {

enum class Rename { done, targetTaken, failed };

// Renames the entry itself: a link and not its target, a FIFO or device without
// opening it. Unlike QFile::rename there is no fallback that copies contents.
Rename renameEntry(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Rename::done;
    if (errno == EEXIST)
        return Rename::targetTaken;
    // Some file systems do not know the flag; the caller has checked the name is free.
    if (errno != EINVAL && errno != ENOSYS)
        return Rename::failed;
#endif
    return ::rename(source.constData(), target.constData()) == 0 ? Rename::done : Rename::failed;
#else
    return QFile::rename(from, to) || QDir().rename(from, to) ? Rename::done : Rename::failed;
#endif
}

} // namespace

Result<QString> keepDamaged(const QString &path, const QDateTime &now)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1;; ++n) {
        const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        switch (renameEntry(path, target)) {
        case Rename::done:
            syncFolder(QFileInfo(path).absolutePath());
            return target;
        case Rename::targetTaken:
            continue;
        case Rename::failed:
            return Error::platform(
                QCoreApplication::translate("StateStore", "не удалось сохранить повреждённый файл «%1»").arg(path));
        }
    }
}

} // namespace burb::StateStore
