#include "ToolHome.h"

#include "tools/YtDlpTree.h"
#include "tools/YtDlpVersion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace burbtest {

namespace {

// Options the app passes that older yt-dlp releases lack, with how many
// values follow each.
const QList<QPair<QString, int>> kNewerOptions = {
    {QStringLiteral("--js-runtimes"), 1},
    {QStringLiteral("--remote-components"), 1},
};

// Nothing is special to the shell inside single quotes except the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A shell pattern matching `text` literally.
QString patternQuoted(const QString &text)
{
    return shellQuoted(text);
}

std::optional<QString> executable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return std::nullopt;
    return info.canonicalFilePath();
}

// Asks the real yt-dlp which of the newer options it knows; once per process.
burb::Result<QStringList> unsupportedOptions(const QString &ytDlp)
{
    // Keyed by path and not locked, so calls must stay on one thread. Failures are not stored; the
    // next call asks again.
    static QHash<QString, QStringList> known;
    if (known.contains(ytDlp))
        return known.value(ytDlp);

    QProcess help;
    help.setProcessChannelMode(QProcess::MergedChannels);
    help.start(ytDlp, {QStringLiteral("--help")});
    if (!help.waitForStarted(30000) || !help.waitForFinished(60000) || help.exitCode() != 0)
        return burb::Error::platform(QStringLiteral("cannot read %1 --help: %2").arg(ytDlp, help.errorString()));
    const QString text = QString::fromUtf8(help.readAll());
    QStringList missing;
    for (const auto &[option, values] : kNewerOptions) {
        // The option must stand alone: `--js-runtimes` followed by a space, comma, `=` or line end
        // counts, but `--js-runtimes-x` does not.
        const QRegularExpression listed(
            QStringLiteral("(^|[\\s,])") + QRegularExpression::escape(option) + QStringLiteral("([\\s=,]|$)"));
        if (!listed.match(text).hasMatch())
            missing << option;
    }
    known.insert(ytDlp, missing);
    return missing;
}

burb::Result<void> linkInto(const QString &folder, const QString &name, const std::optional<QString> &target)
{
    if (!target)
        return burb::Error::platform(QStringLiteral("no real ") + name + QStringLiteral(" found"));
    const QString link = QDir(folder).filePath(name);
    // QFile::link fails when the name exists, so an earlier link goes first. A failed removal is
    // normal on the first install and is ignored.
    QFile::remove(link);
    if (!QFile::link(*target, link))
        return burb::Error::platform(QStringLiteral("cannot link ") + link);
    return {};
}

} // namespace

ToolHome::ToolHome(QString ytDlp) : m_ytDlp(std::move(ytDlp)) { }

ToolHome::ToolHome(QString ytDlp, const QString &nameTemplate)
    : m_dir(QDir::temp().filePath(nameTemplate)), m_ytDlp(std::move(ytDlp))
{
}

QString ToolHome::home() const
{
    return m_dir.path();
}

QString ToolHome::binDir() const
{
    return m_dir.path() + QStringLiteral("/.local/bin");
}

QString ToolHome::ytDlpPath() const
{
    return binDir() + QStringLiteral("/yt-dlp");
}

burb::ToolPaths::Context ToolHome::context() const
{
    return {home(), burb::ToolPaths::bins(), QProcessEnvironment::systemEnvironment()};
}

QString ToolHome::realYtDlp()
{
    // Another yt-dlp to run against (the newest release, say), when handed in.
    if (const auto chosen = executable(qEnvironmentVariable("BURB_YTDLP")))
        return *chosen;
    if (const auto system = executable(QStringLiteral("/usr/bin/yt-dlp")))
        return *system;
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
}

std::optional<QString> ToolHome::realDeno()
{
    QStringList candidates{QDir::homePath() + QStringLiteral("/.local/bin/deno")};
#ifdef BURB_TESTS_DIR
    candidates << QStringLiteral(BURB_TESTS_DIR "/../.tools/node_modules/.bin/deno");
#endif
    // May add an empty path, which executable() rejects. The order matters: the first usable
    // candidate wins.
    candidates << QStandardPaths::findExecutable(QStringLiteral("deno"));
    for (const QString &candidate : std::as_const(candidates)) {
        if (const auto found = executable(candidate))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> ToolHome::realFfmpeg()
{
    if (const auto system = executable(QStringLiteral("/usr/bin/ffmpeg")))
        return system;
    return executable(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
}

std::optional<QString> ToolHome::realFfprobe()
{
    if (const auto system = executable(QStringLiteral("/usr/bin/ffprobe")))
        return system;
    return executable(QStandardPaths::findExecutable(QStringLiteral("ffprobe")));
}

burb::Result<void> ToolHome::install(const QString &targetUrl)
{
    if (!m_dir.isValid())
        return burb::Error::platform(QStringLiteral("no temporary folder: ") + m_dir.errorString());
    if (!QDir().mkpath(binDir()))
        return burb::Error::platform(QStringLiteral("cannot create ") + binDir());
    if (m_ytDlp.isEmpty())
        return burb::Error::platform(QStringLiteral("no real yt-dlp found"));
    auto dropped = unsupportedOptions(m_ytDlp);
    if (!dropped)
        return dropped.error();
    m_dropped = dropped.value();

    // The list is built before the loop runs, so all three links are attempted; the first error in
    // this order is returned.
    for (const auto &result : {linkInto(binDir(), QStringLiteral("deno"), realDeno()),
             linkInto(binDir(), QStringLiteral("ffmpeg"), realFfmpeg()),
             linkInto(binDir(), QStringLiteral("ffprobe"), realFfprobe())}) {
        if (!result)
            return result;
    }
    m_target = targetUrl;
    // Set only once the tools are in place. After an earlier failure, setTarget() and route() go
    // on storing without writing.
    m_installed = true;
    return writeShim();
}

burb::Result<void> ToolHome::setTarget(const QString &targetUrl)
{
    m_target = targetUrl;
    return m_installed ? writeShim() : burb::Result<void>();
}

burb::Result<void> ToolHome::route(const QString &linkPart, const QString &url)
{
    // Routes become shell case branches in this order and the first match wins, so a specific part
    // must be added before a general one, and repeating a part changes nothing.
    m_routes.append({linkPart, url});
    return m_installed ? writeShim() : burb::Result<void>();
}

burb::Result<void> ToolHome::writeShim()
{
    if (burb::YtDlpTree::isZipProgram(m_ytDlp))
        return writeZipShim();
    QString dropCases;
    for (const auto &[option, values] : kNewerOptions) {
        if (!m_dropped.contains(option))
            continue;
        dropCases += QStringLiteral("    %1) skip=%2; continue ;;\n").arg(patternQuoted(option)).arg(values);
        dropCases += QStringLiteral("    %1=*) continue ;;\n").arg(patternQuoted(option));
    }
    QString routeCases;
    for (const auto &[part, url] : std::as_const(m_routes))
        routeCases += QStringLiteral("      *%1*) arg=%2 ;;\n").arg(patternQuoted(part), shellQuoted(url));

    const QString script
        = QStringLiteral(R"(#!/bin/sh
# Test stand-in for yt-dlp: fetches from a local server instead of the video
# service, then becomes the real yt-dlp.
%7printf '%s\0' "$#" "$@" >> %1
skip=0
link=0
for arg do
  shift
  if [ "$skip" -gt 0 ]; then skip=$((skip - 1)); continue; fi
  if [ "$link" = 1 ]; then
    case "$arg" in
%2      *) arg=%3 ;;
    esac
    set -- "$@" "$arg"
    continue
  fi
  case "$arg" in
    --) link=1 ;;
%4  esac
  set -- "$@" "$arg"
done
# An injected limit on the size of any file written, like a disk that fills.
if [ -f %6 ]; then limit=$(cat %6); ulimit -f "$limit"; fi
exec %5 "$@"
)")
              .arg(shellQuoted(home() + QStringLiteral("/yt-dlp-calls.log")), routeCases, shellQuoted(m_target),
                  dropCases, shellQuoted(m_ytDlp), shellQuoted(home() + QStringLiteral("/write-limit")),
                  // Speaking the newer command line, it answers for the first release that does.
                  m_dropped.isEmpty() ? QString()
                                      : QStringLiteral("if [ \"$1\" = --version ]; then echo %1; exit 0; fi\n")
                                            .arg(burb::YtDlpVersion::firstSupportedText()));

    // Written aside and renamed, so a yt-dlp starting meanwhile sees a whole file.
    const QString temporary = ytDlpPath() + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return burb::Error::platform(QStringLiteral("cannot write ") + temporary);
    file.write(script.toUtf8());
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return burb::Error::platform(QStringLiteral("cannot make executable: ") + temporary);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(ytDlpPath()).constData()) != 0)
        return burb::Error::platform(QStringLiteral("cannot install ") + ytDlpPath());
    return {};
}

burb::Result<void> ToolHome::writeZipShim()
{
    QJsonObject drop;
    for (const auto &[option, values] : kNewerOptions) {
        if (m_dropped.contains(option))
            drop.insert(option, values);
    }
    QJsonArray routes;
    for (const auto &[part, url] : std::as_const(m_routes))
        routes.append(QJsonArray{part, url});
    const QJsonObject config{{"log", home() + QStringLiteral("/yt-dlp-calls.log")}, {"target", m_target},
        {"routes", routes}, {"drop", drop}, {"limit", home() + QStringLiteral("/write-limit")},
        {"version", m_dropped.isEmpty() ? QString() : burb::YtDlpVersion::firstSupportedText()}};
    const QByteArray main = R"PY(# Test stand-in for yt-dlp: fetches from a local server instead of the video
# service, then runs the real yt-dlp's modules in this same process.
import json, os, resource, sys
C = json.loads(r"""CONFIG""")
args = sys.argv[1:]
with open(C['log'], 'ab') as log:
    log.write(b''.join(os.fsencode(a) + b'\0' for a in [str(len(args))] + args))
if C['version'] and args[:1] == ['--version']:
    print(C['version'])
    sys.exit(0)
out, skip, link = [], 0, False
for a in args:
    if skip:
        skip -= 1
        continue
    if link:
        a = next((url for part, url in C['routes'] if part in a), C['target'])
    elif a == '--':
        link = True
    elif a in C['drop']:
        skip = C['drop'][a]
        continue
    elif any(a.startswith(o + '=') for o in C['drop']):
        continue
    out.append(a)
if os.path.isfile(C['limit']):
    limit = int(open(C['limit']).read()) * 512
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
sys.argv[1:] = out
import yt_dlp
yt_dlp.main()
)PY";
    const QByteArray text = QByteArray(main).replace("CONFIG", QJsonDocument(config).toJson(QJsonDocument::Compact));
    const char *const build = R"PY(
import sys, zipfile
source, target, main = sys.argv[1], sys.argv[2], sys.argv[3]
with open(source, 'rb') as f:
    first = f.readline()
with open(target, 'wb') as out:
    out.write(first)
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, 'a', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        if item.filename != '__main__.py':
            zout.writestr(item, zin.read(item.filename))
    zout.writestr('__main__.py', open(main, 'rb').read())
)PY";
    const QString mainPath = home() + QStringLiteral("/stand-in-main.py");
    QFile mainFile(mainPath);
    if (!mainFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || mainFile.write(text) != text.size())
        return burb::Error::platform(QStringLiteral("cannot write ") + mainPath);
    mainFile.close();
    const QString temporary = ytDlpPath() + QStringLiteral(".new");
    QProcess python;
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QString::fromLatin1(build), m_ytDlp, temporary, mainPath});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return burb::Error::platform(QStringLiteral("cannot build the stand-in: ") + python.readAllStandardError());
    if (!QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return burb::Error::platform(QStringLiteral("cannot make executable: ") + temporary);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(ytDlpPath()).constData()) != 0)
        return burb::Error::platform(QStringLiteral("cannot install ") + ytDlpPath());
    return {};
}

// Works from the next start of the script on. A limit of 1000000 bytes is stored as 1953 blocks,
// rounded down; anything below 512 becomes one block. No value removes the file, and having none
// to remove counts as success.
bool ToolHome::setWriteLimit(std::optional<qint64> bytes)
{
    const QString path = home() + QStringLiteral("/write-limit");
    if (!bytes)
        return !QFileInfo::exists(path) || QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The shell counts in blocks of 512 bytes.
    return file.write(QByteArray::number(std::max<qint64>(1, *bytes / 512))) > 0;
}

QList<QStringList> ToolHome::calls() const
{
    QFile log(home() + QStringLiteral("/yt-dlp-calls.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // A call with `a` and `b` followed by one without arguments splits into 2, a, b, 0 and an
    // empty field: the first takes three fields, the second one, and the loop stops at the last.
    const QList<QByteArray> fields = log.readAll().split('\0');
    QList<QStringList> result;
    qsizetype i = 0;
    // Each call: its argument count, then the arguments; the split leaves
    // one empty field after the last terminator.
    while (i + 1 < fields.size()) {
        bool ok = false;
        const int count = fields.at(i).toInt(&ok);
        // A count that is no number or reaches past the fields ends the reading; the calls
        // gathered so far are returned.
        if (!ok || i + 1 + count > fields.size())
            break;
        QStringList arguments;
        for (int k = 0; k < count; ++k)
            arguments << QString::fromUtf8(fields.at(i + 1 + k));
        result << arguments;
        i += 1 + count;
    }
    return result;
}

} // namespace burbtest
