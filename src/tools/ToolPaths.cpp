#include "ToolPaths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace burb::ToolPaths {

namespace {

// A folder with a trailing slash must not give "folder//name".
QString joinPath(const QString &folder, const QString &name)
{
    QString base = folder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + name;
}

// A regular file (after following links) that this user may run; a folder of
// the same name does not count.
bool isExecutableFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(native.constData(), X_OK) == 0;
}

QString pathOf(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("PATH"));
}

} // namespace

QStringList bins()
{
    return {QStringLiteral("/opt/local/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
}

Context Context::from(const std::function<Context()> &provider)
{
    return provider ? provider() : system();
}

Context Context::system()
{
    return {QDir::homePath(), ToolPaths::bins(), QProcessEnvironment::systemEnvironment()};
}

std::optional<QString> find(const QString &name, const Context &context)
{
    QStringList folders;
    folders << context.home + QStringLiteral("/.local/bin");
    folders << context.bins;
    // Duplicates stay: a folder listed twice is simply probed twice.
    folders << pathOf(context.environment).split(QLatin1Char(':'), Qt::SkipEmptyParts);

    for (const QString &folder : std::as_const(folders)) {
        const QString candidate = joinPath(folder, name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

QProcessEnvironment environment(const Context &context)
{
    QProcessEnvironment result = context.environment;
    // An app started from the desktop gets a short PATH; the child needs the
    // tool folders to find ffmpeg and friends on its own.
    result.insert(
        QStringLiteral("PATH"), context.bins.join(QLatin1Char(':')) + QLatin1Char(':') + pathOf(context.environment));
    // Without it yt-dlp buffers its output and progress arrives in bursts.
    result.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    return result;
}

QStringList runtimeArgs(const Context &context)
{
    return runtimeArgs(find(QStringLiteral("deno"), context), find(QStringLiteral("ffmpeg"), context));
}

QStringList runtimeArgs(const std::optional<QString> &deno, const std::optional<QString> &ffmpeg)
{
    QStringList args;
    if (deno)
        args << QStringLiteral("--js-runtimes") << QStringLiteral("deno:") + *deno;
    args << QStringLiteral("--remote-components") << QStringLiteral("ejs:github");
    if (ffmpeg) {
        // yt-dlp wants the folder, so that it also finds ffprobe beside it.
        const qsizetype slash = ffmpeg->lastIndexOf(QLatin1Char('/'));
        const QString folder = slash > 0 ? ffmpeg->left(slash) : QStringLiteral("/");
        args << QStringLiteral("--ffmpeg-location") << folder;
    }
    return args;
}

} // namespace burb::ToolPaths
