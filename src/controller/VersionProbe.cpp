#include "VersionProbe.h"

#include <QFileInfo>

#include "controller/PostedRun.h"

namespace burb {

VersionProbe::VersionProbe(QObject *parent) : QObject(parent) { }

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
            emit probed(path);
        });
    if (!started) {
        entry.status = Status::unreadable;
        entry.runner.reset();
        emit probed(path);
    }
}

} // namespace burb
