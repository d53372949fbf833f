#include "FakeTools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "model/StateStore.h"
#include "tools/ProcessRunner.h"

namespace burbtest {

namespace {

void writeExecutable(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(body.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

FakeTools::FakeTools()
{
    QDir().mkpath(binDir());
    // The script always sources some scenario, so a default has to exist before the first run.
    setScenario(QStringLiteral("exit 0"));
}

QString FakeTools::ytdlpScript()
{
    return QStringLiteral(R"SH(#!/bin/sh
PATH=/usr/bin:/bin
base="$(dirname "$0")/../.."
# The version check is not a run of its own.
if [ "$1" = "--version" ]; then cat "$base/version" 2>/dev/null || echo 2026.08.19; exit 0; fi
n=$(( $(cat "$base/calls" 2>/dev/null || echo 0) + 1 ))
# The arguments are complete before the call counts: tests read them once counted.
for a in "$@"; do printf '%s\0' "$a"; done > "$base/args-$n"
echo "$n" > "$base/calls"
paths=; out=; prev=; analysis=; listing=
for a in "$@"; do
  case "$prev" in --paths) paths=$a;; --output) out=$a;; esac
  case "$a" in --dump-single-json) analysis=1;; --flat-playlist) listing=1;; esac
  prev=$a
done
# Writes the finished file a download names (decoding the "$" and "%" escapes).
write_output() {
  f=$(printf '%s/%s.%s' "$paths" "$out" "${1:-mkv}" | sed -e 's/\.%(ext)s\././' -e 's/\${BURBLET_DOLLAR}/$/g' -e 's/%%/%/g')
  mkdir -p "$(dirname "$f")" && printf 'video' > "$f"
}
answer_analysis() {
  while [ -e "$base/hold-analysis" ]; do sleep 0.05; done
  if [ -e "$base/analysis.json" ]; then cat "$base/analysis.json"; exit 0; fi
  echo 'ERROR: no video'; exit 1
}
run_download() {
  if [ -e "$base/download.txt" ]; then cat "$base/download.txt"; fi
  while [ -e "$base/hold" ]; do sleep 0.05; done
  code=0
  if [ -e "$base/exitcode" ]; then read code < "$base/exitcode"; fi
  if [ "$code" = 0 ] && [ -n "$out" ]; then write_output; fi
  exit "$code"
}
if [ -f "$base/scenario-$n.sh" ]; then . "$base/scenario-$n.sh"; else . "$base/scenario.sh"; fi
)SH");
}

void FakeTools::install(const QString &name, const QString &body)
{
    // A body with its own "#!" line, such as ytdlpScript(), is kept as it is; anything else is
    // wrapped as a /bin/sh script.
    const QString script = body.startsWith(QStringLiteral("#!")) ? body : QStringLiteral("#!/bin/sh\n") + body + '\n';
    writeExecutable(binDir() + '/' + name, script);
}

void FakeTools::remove(const QString &name)
{
    QFile::remove(binDir() + '/' + name);
}

void FakeTools::setScenario(const QString &shell)
{
    writeExecutable(home() + QStringLiteral("/scenario.sh"), shell + '\n');
}

void FakeTools::setScenario(int n, const QString &shell)
{
    // Here `n` is the number the script gives the run, one more than the calls counted so far.
    writeExecutable(home() + QStringLiteral("/scenario-%1.sh").arg(n), shell + '\n');
}

void FakeTools::setVersion(const QString &text)
{
    if (!writeFile(QStringLiteral("version"), text.toUtf8() + '\n'))
        qFatal("cannot write the version file");
}

QString FakeTools::answeringScenario()
{
    return QStringLiteral("if [ -n \"$analysis\" ]; then answer_analysis; fi\nrun_download");
}

bool FakeTools::setAnalysisAnswer(const QString &json)
{
    return writeFile(QStringLiteral("analysis.json"), json.toUtf8());
}

bool FakeTools::setDownloadLines(const QByteArray &lines)
{
    return writeFile(QStringLiteral("download.txt"), lines);
}

bool FakeTools::setExitCode(int code)
{
    return writeFile(QStringLiteral("exitcode"), QByteArray::number(code) + '\n');
}

bool FakeTools::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(home() + '/' + name);
    // Writes are buffered, so a full disk may show only at the flush; hence all three checks.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

bool FakeTools::removeFile(const QString &name) const
{
    const QString path = home() + '/' + name;
    // A file that was not there counts as removed, so releasing something never held succeeds.
    return QFile::remove(path) || !QFile::exists(path);
}

int FakeTools::calls() const
{
    QFile file(home() + QStringLiteral("/calls"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

QStringList FakeTools::arguments(int n) const
{
    QFile file(home() + QStringLiteral("/args-%1").arg(n));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    const QByteArray bytes = file.readAll();
    for (const QByteArray &part : bytes.split('\0'))
        result.append(QString::fromUtf8(part));
    // "a", NUL, "b", NUL splits into "a", "b" and an empty part. A run without arguments leaves an
    // empty file, which splits into one empty part, so there is always something to remove.
    result.removeLast(); // after the last NUL
    return result;
}

burb::ToolPaths::Context FakeTools::context() const
{
    burb::ToolPaths::Context context;
    context.home = home();
    context.bins = {};
    context.environment = QProcessEnvironment::systemEnvironment();
    context.environment.insert(QStringLiteral("PATH"), QString());
    return context;
}

ControllerRig::ControllerRig() = default;

burb::BurbDependencies ControllerRig::dependencies()
{
    burb::BurbDependencies deps;
    deps.scheduler = &scheduler;
    deps.statePath = statePath();
    deps.defaultFolder = defaultFolder();
    deps.toolContext = [this] { return tools.context(); };
    deps.chooseFolder = [this](const QString &start) {
        pickerStartFolders.append(start);
        return pickedFolder;
    };
    deps.openFolder = [this](const QString &folder) { openedFolders.append(folder); };
    deps.childGroupPath = childGroupPath();
    deps.freeBytes = freeBytes;
    deps.stallSeconds = stallSeconds;
    deps.versionMemoryPath = versionMemoryPath;
    deps.stateFileThreading = stateFileThreading;
    return deps;
}

ControllerRig::~ControllerRig()
{
    // The controller goes first, so it cannot start another process after endAll().
    m_vm.reset();
    burb::ProcessRunner::endAll();
}

burb::BurbViewModel &ControllerRig::make()
{
    // Plain assignment would build the new controller while the old one still lived on the same
    // state file. References from an earlier make() or vm() are invalid from here on.
    m_vm.reset();
    m_vm = std::make_unique<burb::BurbViewModel>(dependencies());
    return *m_vm;
}

std::optional<burb::PersistedData> ControllerRig::saved() const
{
    return burb::StateStore::load(statePath());
}

void ControllerRig::save(const burb::PersistedData &data) const
{
    if (!burb::StateStore::save(data, statePath()))
        qFatal("cannot save the state file");
}

QString videoJson(const QString &id, const QString &title, qint64 bytes, const QJsonObject &extra)
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
        {QStringLiteral("uploader"), QStringLiteral("Пруд")}, {QStringLiteral("duration"), 125.0},
        {QStringLiteral("filesize_approx"), bytes}};
    // Inserted last, so {"duration": 60} replaces the 125 above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QString flatListJson(const QString &listID, const QString &title, const QStringList &videoIDs)
{
    QJsonArray entries;
    for (const QString &id : videoIDs) {
        entries.append(QJsonObject{{QStringLiteral("_type"), QStringLiteral("url")},
            {QStringLiteral("ie_key"), QStringLiteral("Youtube")}, {QStringLiteral("id"), id},
            {QStringLiteral("url"), QStringLiteral("https://www.youtube.com/watch?v=") + id},
            {QStringLiteral("title"), QStringLiteral("Лягушка «%1» поёт").arg(id)},
            {QStringLiteral("channel"), QStringLiteral("Пруд")}, {QStringLiteral("duration"), 61.0}});
    }
    const QJsonObject json{{QStringLiteral("_type"), QStringLiteral("playlist")}, {QStringLiteral("id"), listID},
        {QStringLiteral("title"), title}, {QStringLiteral("uploader"), QStringLiteral("Квак")},
        {QStringLiteral("playlist_count"), qint64(videoIDs.size())}, {QStringLiteral("entries"), entries}};
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace burbtest
