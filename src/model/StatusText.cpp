#include "StatusText.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

#include "model/Graphemes.h"

namespace burb::StatusText {

namespace {

using FailureKind = YtDlpFailure::Kind;

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

QString number(double value)
{
    // Three figures are enough to follow a download: "4,9", "45,3", "100".
    return russian().toString(value, 'f', value >= 99.95 ? 0 : 1);
}

} // namespace

QString bytes(double count)
{
    static const std::array<const char16_t *, 6> units{u"Б", u"КиБ", u"МиБ", u"ГиБ", u"ТиБ", u"ПиБ"};
    if (!(count >= 0) || !std::isfinite(count))
        count = 0;
    size_t unit = 0;
    while (unit + 1 < units.size() && count >= 1023.95) {
        count /= 1024.0;
        ++unit;
    }
    const QString figure = unit == 0 ? QString::number(qint64(count)) : number(count);
    return figure + QLatin1Char(' ') + QString::fromUtf16(units[unit]);
}

QString duration(int seconds)
{
    // A negative time counts as zero and gives "0:00". For 3723 the steps below give h = 1, m = 62
    // % 60 = 2, s = 3, hence "1:02:03".
    seconds = std::max(0, seconds);
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    // Minutes are padded only after an hour figure, so 50 seconds is "0:50" and not "00:50".
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

QString progress(Part part, const StreamProgress &p)
{
    QString name;
    switch (part) {
    case Part::video:
        name = QStringLiteral("Видео");
        break;
    case Part::audio:
        name = QStringLiteral("Звук");
        break;
    case Part::whole:
        name = QStringLiteral("Загрузка");
        break;
    }
    // Rounded as the header rounds, so that the two never disagree on one stream.
    const int percent = int(std::round(std::clamp(p.fraction, 0.0, 1.0) * 100.0));
    QString text = name + QStringLiteral(": %1 %").arg(percent);
    if (p.totalBytes && *p.totalBytes > 0)
        text += QStringLiteral(" из ") + (p.estimated ? QStringLiteral("~") : QString()) + bytes(*p.totalBytes);
    if (p.bytesPerSecond && *p.bytesPerSecond > 0)
        text += QStringLiteral(" · ") + bytes(*p.bytesPerSecond) + QStringLiteral("/с");
    if (p.secondsLeft && p.fraction < 1.0)
        text += QStringLiteral(" · ещё ") + duration(*p.secondsLeft);
    return text;
}

QString merging()
{
    return QStringLiteral("Склеиваю видео и звук…");
}

QString reason(const YtDlpFailure &failure)
{
    switch (failure.kind) {
    case FailureKind::none:
    case FailureKind::other:
        return {};
    case FailureKind::noSpace:
        return QStringLiteral("нет места на диске");
    case FailureKind::fileTooLarge:
        return QStringLiteral("файл слишком велик для файловой системы папки");
    case FailureKind::quota:
        return QStringLiteral("превышена дисковая квота");
    case FailureKind::usage:
        return QStringLiteral("yt-dlp не принял команду");
    case FailureKind::rangeRefused:
        return QStringLiteral("сервер отказал в докачке (416)");
    case FailureKind::postprocessing:
        return QStringLiteral("не удалась склейка видео и звука");
    case FailureKind::unavailable:
        return QStringLiteral("ролик недоступен");
    case FailureKind::http:
        return QStringLiteral("сервер ответил %1").arg(failure.httpStatus);
    case FailureKind::network:
        return QStringLiteral("нет связи с сервером");
    }
    return {};
}

QString reasonOrLine(const YtDlpFailure &failure)
{
    const QString known = reason(failure);
    // For none the function ends here, so any text in the failure is not shown. Only an
    // unrecognised failure goes on to yt-dlp's own words.
    if (!known.isEmpty() || failure.kind == FailureKind::none)
        return known;
    // One line, and not more of it than a status line holds.
    const QString firstLine = failure.text.section(QLatin1Char('\n'), 0, 0).simplified();
    return Graphemes::last(firstLine, 200);
}

QString retry(std::optional<int> code, int pauseSeconds, const YtDlpFailure &lastError)
{
    QString text = code ? QStringLiteral("Сбой (код %1).").arg(*code) : QStringLiteral("Готовый файл не найден.");
    text += QStringLiteral(" Новая попытка через %1 с. Попыток без ограничений.").arg(pauseSeconds);
    const QString why = reasonOrLine(lastError);
    if (!why.isEmpty())
        text += QStringLiteral(" Причина: ") + why;
    return text;
}

QString streamStartsOver()
{
    return QStringLiteral(". Недописанная часть скачается заново.");
}

QString ytDlpSleeping(const YtDlpFailure &why, double seconds)
{
    const QString reasonText = reasonOrLine(why);
    const QString pause = QStringLiteral("повтор через %1 с").arg(russian().toString(seconds, 'g', 3));
    if (reasonText.isEmpty())
        return QStringLiteral("Сбой связи — ") + pause;
    return reasonText.at(0).toUpper() + reasonText.mid(1) + QStringLiteral(" — ") + pause;
}

QString waiting()
{
    return QStringLiteral("Ожидает загрузки");
}
QString connecting()
{
    return QStringLiteral("Подключение к YouTube…");
}
QString attempt(const QString &what, qint64 number)
{
    return what + QStringLiteral(" (попытка %1)").arg(number);
}
QString finished()
{
    return QStringLiteral("Готово! Видео сохранено в папке.");
}
QString stopping()
{
    return QStringLiteral("Останавливаю без удаления частичных файлов…");
}
QString stopped()
{
    return QStringLiteral("Остановлено. Частичные файлы сохранены.");
}
QString stoppedWhileWaiting()
{
    return QStringLiteral("Остановлено. Можно продолжить.");
}
QString interrupted()
{
    return QStringLiteral("Сессия прервалась — можно продолжить");
}
QString crashedAtResume()
{
    return QStringLiteral("Приложение дважды аварийно закрылось, продолжая эту загрузку, поэтому она не "
                          "продолжена сама. Нажми «Продолжить», чтобы попробовать снова.");
}
QString maybeNotAlone()
{
    return QStringLiteral("Не удалось убедиться, что Burblet открыт один раз, поэтому загрузка не продолжена "
                          "сама. Нажми «Продолжить», если другой копии нет.");
}
QString startingOver()
{
    return QStringLiteral("Начинаю заново");
}
QString waitingForRoom()
{
    return QStringLiteral("Нет места на диске — освободи место, загрузка продолжится сама");
}
QString roomAgain()
{
    return QStringLiteral("Место на диске есть — продолжаю");
}
QString networkBack()
{
    return QStringLiteral("Сеть вернулась — продолжаю");
}
QString fragmentStuck(int fragment)
{
    return QStringLiteral("Фрагмент %1 застрял — начинаю его заново").arg(fragment);
}

QString damaged()
{
    return QStringLiteral("Склейка не удаётся: частичные файлы повреждены — нажми «Начать заново».");
}

QString badRecord(const QString &problem)
{
    return QStringLiteral("Задание в файле состояния повреждено: %1 — запускать его нельзя. Удали его и начни "
                          "загрузку заново.")
        .arg(problem);
}

QString fileTooLarge(const QString &fileSystem)
{
    const QString where = fileSystem.isEmpty() ? QStringLiteral("Файловая система папки")
                                               : QStringLiteral("Файловая система папки (%1)").arg(fileSystem);
    return where
        + QStringLiteral(" не хранит такие большие файлы — загрузка остановлена. Выбери папку на другом диске "
                         "и скачай ролик туда.");
}

QString refused(const YtDlpFailure &usage)
{
    if (!usage.option.isEmpty())
        return QStringLiteral("yt-dlp не знает параметр %1 — обнови yt-dlp.").arg(usage.option);
    return QStringLiteral("yt-dlp не принял команду — обнови yt-dlp.");
}

QString folderUnavailable(const QString &why)
{
    return QStringLiteral("Папка недоступна: ") + why;
}
QString folderAway(const QString &folder)
{
    return QStringLiteral("«%1» не найдена (диск не подключён?) — загрузка продолжится, когда она появится.")
        .arg(folder);
}
QString folderBack()
{
    return QStringLiteral("Папка снова на месте — продолжаю");
}
QString launchFailed(const QString &why)
{
    return QStringLiteral("Не удалось запустить: ") + why;
}

} // namespace burb::StatusText
