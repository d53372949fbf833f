#include "FakeTools.h"

#include <QDir>
#include <QFile>

#include "StateStore.h"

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
paths=; out=; prev=
for a in "$@"; do
  case "$prev" in --paths) paths=$a;; --output) out=$a;; esac
  prev=$a
done
# Writes the finished file a download names (decoding the "$" and "%" escapes).
write_output() {
  f=$(printf '%s/%s.%s' "$paths" "$out" "${1:-mkv}" | sed -e 's/\.%(ext)s\././' -e 's/\${BURBLET_DOLLAR}/$/g' -e 's/%%/%/g')
  mkdir -p "$(dirname "$f")" && printf 'video' > "$f"
}
if [ -f "$base/scenario-$n.sh" ]; then . "$base/scenario-$n.sh"; else . "$base/scenario.sh"; fi
)SH");
}

void FakeTools::install(const QString &name, const QString &body)
{
    const QString script = body.startsWith(QStringLiteral("#!")) ? body : QStringLiteral("#!/bin/sh\n") + body + '\n';
    writeExecutable(binDir() + '/' + name, script);
}

void FakeTools::remove(const QString &name) { QFile::remove(binDir() + '/' + name); }

void FakeTools::setScenario(const QString &shell)
{
    writeExecutable(home() + QStringLiteral("/scenario.sh"), shell + '\n');
}

void FakeTools::setScenario(int n, const QString &shell)
{
    writeExecutable(home() + QStringLiteral("/scenario-%1.sh").arg(n), shell + '\n');
}

void FakeTools::setVersion(const QString &text)
{
    QFile file(home() + QStringLiteral("/version"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8() + '\n');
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
    return deps;
}

burb::BurbViewModel &ControllerRig::make()
{
    m_vm.reset();
    m_vm = std::make_unique<burb::BurbViewModel>(dependencies());
    return *m_vm;
}

std::optional<burb::PersistedData> ControllerRig::saved() const { return burb::StateStore::load(statePath()); }

void ControllerRig::save(const burb::PersistedData &data) const
{
    if (!burb::StateStore::save(data, statePath()))
        qFatal("cannot save the state file");
}

QString videoJson(const QString &id, const QString &title, qint64 bytes)
{
    return QStringLiteral(R"({"id":"%1","title":"%2","uploader":"Болото","duration":61.5,"thumbnail":"http://127.0.0.1:9/x.jpg","filesize_approx":%3})")
        .arg(id, title)
        .arg(bytes);
}

} // namespace burbtest
