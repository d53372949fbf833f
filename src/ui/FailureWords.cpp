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
        switch (failure.unavailable) {
        case YtDlpFailure::Unavailable::privateVideo:
            return QCoreApplication::translate("StatusText", "ролик скрыт владельцем");
        case YtDlpFailure::Unavailable::removed:
            return QCoreApplication::translate("StatusText", "ролик удалён");
        case YtDlpFailure::Unavailable::membersOnly:
            return QCoreApplication::translate("StatusText", "ролик только для спонсоров канала");
        case YtDlpFailure::Unavailable::notInCountry:
            return QCoreApplication::translate("StatusText", "ролик недоступен в твоей стране");
        case YtDlpFailure::Unavailable::ageRestricted:
            return QCoreApplication::translate(
                "StatusText", "ролик с ограничением по возрасту — выбери в «Cookies» браузер, где ты вошёл в YouTube");
        case YtDlpFailure::Unavailable::unknown:
            break;
        }
        return QCoreApplication::translate("StatusText", "ролик недоступен");
    case FailureKind::http:
        return QCoreApplication::translate("StatusText", "сервер ответил %1").arg(failure.httpStatus);
    case FailureKind::network:
        return QCoreApplication::translate("StatusText", "нет связи с сервером");
    case FailureKind::siteChange:
        return QCoreApplication::translate(
            "StatusText", "YouTube изменился, и этот yt-dlp с ним не справляется — нужен новый yt-dlp");
    case FailureKind::botCheck:
        return QCoreApplication::translate("StatusText",
            "YouTube просит подтвердить, что ты не робот — выбери в «Cookies» браузер, где ты вошёл в YouTube");
    case FailureKind::rateLimited:
        return QCoreApplication::translate("StatusText", "YouTube ограничил запросы отсюда на время до часа");
    case FailureKind::nameTooLong:
        return QCoreApplication::translate("StatusText", "имя файла слишком длинное для этой папки");
    case FailureKind::brokenFile:
        return QCoreApplication::translate("StatusText", "в готовом файле не хватало части — скачиваю заново");
    case FailureKind::cookiesUnreadable:
        if (failure.option.isEmpty())
            return QCoreApplication::translate(
                "StatusText", "не удалось прочитать cookies браузера — закрой его или выбери другой в «Cookies»");
        return QCoreApplication::translate(
            "StatusText", "не удалось прочитать cookies %1 — закрой %1 или выбери другой браузер в «Cookies»")
            .arg(failure.option);
    }
    return {};
}

QString reasonOrLine(const YtDlpFailure &failure)
{
    const QString known = reason(failure);
    if (!known.isEmpty() || failure.kind == FailureKind::none)
        return known;
    // One line, and not more of it than a status line holds. Its beginning
    // says what went wrong; a cut is marked.
    const QString firstLine = failure.text.section(QLatin1Char('\n'), 0, 0).simplified();
    const QString kept = Graphemes::first(firstLine, YtDlpFailure::quotedLength);
    if (kept.size() == firstLine.size())
        return kept;
    return kept.trimmed() + QChar(0x2026);
}

} // namespace burb::FailureWords
