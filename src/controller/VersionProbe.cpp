#include "VersionProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "controller/PostedRun.h"

namespace burb {

namespace {
// Far above a few remembered files; a larger file is no memory of ours.
constexpr qint64 maxMemoryBytes = 64 * 1024;
constexpr int maxRemembered = 8;
constexpr int answerLimitMs = 20000;
} // namespace

VersionProbe::VersionProbe(QString memoryPath, FileChores *chores, QObject *parent)
    : QObject(parent), m_memoryPath(std::move(memoryPath)), m_chores(chores)
{
    recall();
}

void VersionProbe::recall()
{
    QFile file(m_memoryPath);
    if (m_memoryPath.isEmpty() || file.size() > maxMemoryBytes || !file.open(QIODevice::ReadOnly))
        return;
    // Broken or unexpected JSON yields an empty array here, so the probe simply starts with no
    // memory.
    const QJsonArray files = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("files")).toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject item = value.toObject();
        const QString path = item.value(QLatin1String("path")).toString();
        const auto version = YtDlpVersion::parse(item.value(QLatin1String("version")).toString());
        // A missing number becomes -1, which the check below rejects together with the whole item.
        const qint64 modified = qint64(item.value(QLatin1String("modifiedMs")).toDouble(-1));
        const qint64 size = qint64(item.value(QLatin1String("size")).toDouble(-1));
        if (path.isEmpty() || !version || modified < 0 || size < 0 || m_entries.size() >= maxRemembered)
            continue;
        Entry entry;
        entry.modified = QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC);
        entry.size = size;
        entry.status = Status::known;
        entry.version = version;
        m_entries.insert(path, entry);
    }
}

void VersionProbe::remember() const
{
    if (m_memoryPath.isEmpty())
        return;
    QJsonArray files;
    for (auto it = m_entries.cbegin(); it != m_entries.cend() && files.size() < maxRemembered; ++it) {
        if (it->status != Status::known || !it->version)
            continue;
        files.append(QJsonObject{{QStringLiteral("path"), it.key()}, {QStringLiteral("size"), double(it->size)},
            {QStringLiteral("modifiedMs"), double(it->modified.toMSecsSinceEpoch())},
            {QStringLiteral("version"), it->version->text}});
    }
    // Only a shortcut: a failure to keep it costs one probe at the next start.
    const QByteArray content = QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact);
    if (m_chores)
        m_chores->post([path = m_memoryPath, content] { FileChores::writeWhole(path, content, false); });
    else
        FileChores::writeWhole(m_memoryPath, content, false);
}

bool VersionProbe::current(const QString &path, const Entry &entry) const
{
    const QFileInfo file(path);
    return file.lastModified() == entry.modified && file.size() == entry.size;
}

VersionProbe::Status VersionProbe::status(const QString &path) const
{
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend() || !current(path, *it))
        return Status::unknown;
    return it->status;
}

std::optional<YtDlpVersion> VersionProbe::version(const QString &path) const
{
    return status(path) == Status::known ? m_entries.value(path).version : std::nullopt;
}

void VersionProbe::probe(const QString &path, const QProcessEnvironment &environment)
{
    const Status now = status(path);
    if (now == Status::probing || now == Status::known || now == Status::unreadable)
        return;
    const QFileInfo file(path);
    Entry &entry = m_entries[path];
    entry = Entry{
        file.lastModified(), file.size(), Status::probing, std::nullopt, QString(), std::make_shared<ProcessRunner>()};
    ProcessRunner &runner = *entry.runner;
    const ProcessRunner *mine = entry.runner.get();
    const auto started = startPosted(
        runner, this, path, {QStringLiteral("--version")}, environment,
        [this, path, mine](const QString &line) {
            auto it = m_entries.find(path);
            if (it != m_entries.end() && it->runner.get() == mine && it->output.size() < 256)
                it->output += line + QLatin1Char('\n');
        },
        [this, path, mine](const ProcessRunner::Exit &exit) {
            auto it = m_entries.find(path);
            if (it == m_entries.end() || it->runner.get() != mine)
                return; // a newer probe of a replaced file owns the entry
            it->version = exit.launched() && exit.code == 0
                ? YtDlpVersion::parse(it->output.section(QLatin1Char('\n'), 0, 0))
                : std::nullopt;
            it->status = it->version ? Status::known : Status::unreadable;
            it->runner.reset();
            if (it->version)
                remember();
            emit probed(path);
        });
    if (!started.launched()) {
        entry.status = Status::unreadable;
        entry.runner.reset();
        emit probed(path);
        return;
    }
    // An analysis waits for the answer: one that never comes must not hold
    // it for ever (the file then counts as unreadable).
    QTimer::singleShot(answerLimitMs, this, [this, path, mine] {
        const auto it = m_entries.constFind(path);
        if (it != m_entries.cend() && it->runner.get() == mine)
            it->runner->stop(0);
    });
}

} // namespace burb
