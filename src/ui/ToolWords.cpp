#include "ToolWords.h"

#include <QCoreApplication>

#include "tools/YtDlpVersion.h"

namespace burb::ToolWords {

QString missing(const QString &tool)
{
    return QCoreApplication::translate("ToolWords", "Не найден %1", "A program").arg(tool);
}

QString missingWithHelp(const QString &tool)
{
    return QCoreApplication::translate("ToolWords", "%1. Проверь установку инструментов в README.").arg(missing(tool));
}

QString outdated(const QString &version)
{
    return QCoreApplication::translate("ToolWords", "yt-dlp устарел (версия %1, нужна %2 или новее)")
        .arg(version, YtDlpVersion::firstSupportedText());
}

QString stale(const QString &version, const QString &newest)
{
    if (!newest.isEmpty())
        return QCoreApplication::translate("ToolWords", "yt-dlp давно не обновлялся (версия %1) — вышел yt-dlp %2")
            .arg(version, newest);
    return QCoreApplication::translate("ToolWords", "yt-dlp давно не обновлялся (версия %1)").arg(version);
}

QString nightlyOffer(const QString &version)
{
    return QCoreApplication::translate(
        "ToolWords", "Даже новейший yt-dlp %1 не справляется с изменениями YouTube, а в ночной сборке исправление может уже быть")
        .arg(version);
}

QString useNightly()
{
    return QCoreApplication::translate("ToolWords", "Взять ночную сборку yt-dlp");
}

QString launchWhy(LaunchFailure::Kind kind, const QString &platformText)
{
    switch (kind) {
    case LaunchFailure::Kind::notFound:
        return QCoreApplication::translate("ToolWords", "файл не найден");
    case LaunchFailure::Kind::isFolder:
        return QCoreApplication::translate("ToolWords", "это папка, а не программа");
    case LaunchFailure::Kind::notExecutable:
        return QCoreApplication::translate("ToolWords", "нет прав на запуск");
    case LaunchFailure::Kind::noInterpreter:
        return QCoreApplication::translate(
            "ToolWords", "не найдена программа, которая его запускает (первая строка файла)");
    case LaunchFailure::Kind::none:
    case LaunchFailure::Kind::other:
        break;
    }
    return platformText.isEmpty() ? QCoreApplication::translate("ToolWords", "причина неизвестна") : platformText;
}

} // namespace burb::ToolWords
