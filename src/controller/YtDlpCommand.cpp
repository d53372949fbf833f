#include "YtDlpCommand.h"

#include "tools/CookieBrowsers.h"

#include <algorithm>

namespace burb::YtDlpCommand {

QString literalForExpansion(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('$'), QStringLiteral("${") + QString::fromUtf16(dollarVariable) + QLatin1Char('}'));
    return result;
}

QStringList runtime(const QStringList &runtimeArgs)
{
    // yt-dlp expands shell variables in the tools' paths as in --paths: a
    // home named "$HOME" would otherwise send it to a folder without ffmpeg.
    static const QStringList expanded{QStringLiteral("--ffmpeg-location"), QStringLiteral("--js-runtimes")};
    QStringList args = runtimeArgs;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (expanded.contains(args.at(i)))
            args[i + 1] = literalForExpansion(args.at(i + 1));
    }
    return args;
}

namespace {

// yt-dlp strips white space at both ends of --paths; a closing slash keeps
// a folder whose name ends in a space.
QString pathsValue(const QString &folder)
{
    QString value = literalForExpansion(folder);
    if (!value.isEmpty() && value.back().isSpace())
        value += QLatin1Char('/');
    return value;
}

} // namespace

QStringList download(const DownloadJob &job, const QStringList &runtimeArgs)
{
    // "%" is yt-dlp's template character; doubled, a title such as "100%"
    // names the file literally.
    QString outputBase = literalForExpansion(job.outputBase);
    outputBase.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A damaged or hand-edited state file may hold a count yt-dlp refuses,
    // which would fail every attempt for ever.
    const qint64 fragments = std::clamp(job.concurrentFragments, minFragments, maxFragments);

    QStringList args{
        QStringLiteral("--ignore-config"),
        QStringLiteral("--no-playlist"),
        QStringLiteral("--continue"),
        QStringLiteral("--part"),
        QStringLiteral("--no-overwrites"),
        QStringLiteral("--retries"),
        QStringLiteral("infinite"),
        QStringLiteral("--fragment-retries"),
        QStringLiteral("infinite"),
        // A fragment that cannot be written (a full disk) must stop the run
        // with the partial files kept, not be skipped into a broken video.
        QStringLiteral("--abort-on-unavailable-fragments"),
        QStringLiteral("--file-access-retries"),
        QStringLiteral("infinite"),
        QStringLiteral("--extractor-retries"),
        QStringLiteral("infinite"),
        QStringLiteral("--retry-sleep"),
        QStringLiteral("http:exp=1:90"),
        QStringLiteral("--retry-sleep"),
        QStringLiteral("fragment:exp=1:60"),
        QStringLiteral("--socket-timeout"),
        QStringLiteral("30"),
        QStringLiteral("--concurrent-fragments"),
        QString::number(fragments),
        QStringLiteral("--newline"),
        QStringLiteral("--no-mtime"),
        QStringLiteral("--format"),
        QStringLiteral("bv*+ba/b"),
        QStringLiteral("--merge-output-format"),
        QStringLiteral("mkv"),
        QStringLiteral("--paths"),
        pathsValue(job.folderPath),
        QStringLiteral("--output"),
        outputBase + QStringLiteral(".%(ext)s"),
    };
    args += runtime(runtimeArgs);
    // A choice saved where yt-dlp could read it (Safari on a Mac) would fail every attempt here.
    if (const QString cookies = CookieBrowsers::usableOrNone(job.cookiesBrowser); cookies != u"none")
        args << QStringLiteral("--cookies-from-browser") << cookies;
    // After "--" a link can never be read as an option.
    args << QStringLiteral("--") << job.url;
    return args;
}

QStringList analysis(const QString &link, const QString &cookiesBrowser, const QStringList &runtimeArgs)
{
    QStringList args{QStringLiteral("--ignore-config"), QStringLiteral("--no-playlist"),
        QStringLiteral("--dump-single-json"), QStringLiteral("--skip-download"), QStringLiteral("--no-warnings"),
        QStringLiteral("--format"), QStringLiteral("bv*+ba/b")};
    args += runtime(runtimeArgs);
    if (const QString cookies = CookieBrowsers::usableOrNone(cookiesBrowser); cookies != u"none")
        args << QStringLiteral("--cookies-from-browser") << cookies;
    args << QStringLiteral("--") << link;
    return args;
}

QStringList playlist(const QString &link, const QString &cookiesBrowser, const QStringList &runtimeArgs)
{
    // Both the oldest yt-dlp in use (2023.03.04) and the newest know these.
    QStringList args{QStringLiteral("--ignore-config"), QStringLiteral("--yes-playlist"),
        QStringLiteral("--flat-playlist"), QStringLiteral("--dump-single-json"), QStringLiteral("--skip-download"),
        QStringLiteral("--no-warnings")};
    args += runtime(runtimeArgs);
    if (const QString cookies = CookieBrowsers::usableOrNone(cookiesBrowser); cookies != u"none")
        args << QStringLiteral("--cookies-from-browser") << cookies;
    args << QStringLiteral("--") << link;
    return args;
}

QProcessEnvironment environment(QProcessEnvironment base)
{
    base.insert(QString::fromUtf16(dollarVariable), QStringLiteral("$"));
    return base;
}

} // namespace burb::YtDlpCommand
