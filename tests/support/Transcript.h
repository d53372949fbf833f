#pragma once

#include <QFile>
#include <QStringList>

namespace burbtest {

// The lines of a recorded yt-dlp run in tests/data/ytdlp (its "# " heading left out).
inline QStringList transcript(const QString &name)
{
    QFile file(QStringLiteral(BURB_TESTS_DIR "/data/ytdlp/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("# ")); });
    return lines;
}

} // namespace burbtest
