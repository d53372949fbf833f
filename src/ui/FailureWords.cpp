#include "FailureWords.h"

#include <QCoreApplication>

#include "model/Graphemes.h"

namespace burb::FailureWords {

using FailureKind = YtDlpFailure::Kind;

QString reason(const YtDlpFailure &failure)
{
    switch (failure.kind) {
    case FailureKind::none:
    case FailureKind::other:
        return {};
    case FailureKind::noSpace:
        return QCoreApplication::translate("StatusText", "нет места на диске");
    case FailureKind::fileTooLarge:
        return QCoreApplication::translate("StatusText", "файл слишком велик для файловой системы папки");
    case FailureKind::quota:
        return QCoreApplication::translate("StatusText", "превышена дисковая квота");
    case FailureKind::usage:
        return QCoreApplication::translate("StatusText", "yt-dlp не принял команду");
    case FailureKind::rangeRefused:
        return QCoreApplication::translate("StatusText", "сервер отказал в докачке (416)");
    case FailureKind::postprocessing:
        return QCoreApplication::translate("StatusText", "не удалась склейка видео и звука");
    case FailureKind::unavailable:
        return QCoreApplication::translate("StatusText", "ролик недоступен");
    case FailureKind::http:
        return QCoreApplication::translate("StatusText", "сервер ответил %1").arg(failure.httpStatus);
    case FailureKind::network:
        return QCoreApplication::translate("StatusText", "нет связи с сервером");
    }
    return {};
}

QString reasonOrLine(const YtDlpFailure &failure)
{
    const QString known = reason(failure);
    if (!known.isEmpty() || failure.kind == FailureKind::none)
        return known;
    // One line, and not more of it than a status line holds.
    const QString firstLine = failure.text.section(QLatin1Char('\n'), 0, 0).simplified();
    return Graphemes::last(firstLine, 200);
}

} // namespace burb::FailureWords
