#include "StatusText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

#include "model/DownloadJob.h"
#include "model/Graphemes.h"
#include "model/ReferenceDate.h"
#include "model/SavedJobCheck.h"
#include "controller/FolderMaker.h"
#include "ui/ToolWords.h"

namespace burb::StatusText {

namespace {


// Figures follow the language of the texts around them: "1,0 МиБ", "1.0 MiB".
QLocale numbers()
{
    return QLocale(QCoreApplication::translate(
        "StatusText", "ru_RU", "The locale whose decimal separator the status lines use: en_US in English"));
}

QString number(double value)
{
    // Three figures are enough to follow a download: "4,9", "45,3", "100".
    return numbers().toString(value, 'f', value >= 99.95 ? 0 : 1);
}

} // namespace

QString bytes(double count)
{
    static const std::array<const char *, 6> units{QT_TRANSLATE_NOOP("StatusText", "Б"),
        QT_TRANSLATE_NOOP("StatusText", "КиБ"), QT_TRANSLATE_NOOP("StatusText", "МиБ"),
        QT_TRANSLATE_NOOP("StatusText", "ГиБ"), QT_TRANSLATE_NOOP("StatusText", "ТиБ"),
        QT_TRANSLATE_NOOP("StatusText", "ПиБ")};
    if (!(count >= 0) || !std::isfinite(count))
        count = 0;
    size_t unit = 0;
    while (unit + 1 < units.size() && count >= 1023.95) {
        count /= 1024.0;
        ++unit;
    }
    const QString figure = unit == 0 ? QString::number(qint64(count)) : number(count);
    return QCoreApplication::translate("StatusText", "%1 %2", "A figure and its unit")
        .arg(figure, QCoreApplication::translate("StatusText", units[unit]));
}

QString duration(int seconds)
{
    seconds = std::max(0, seconds);
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

QString progress(Part part, const StreamProgress &p)
{
    QString name;
    switch (part) {
    case Part::video:
        name = QCoreApplication::translate("StatusText", "Видео", "The part of the download");
        break;
    case Part::audio:
        name = QCoreApplication::translate("StatusText", "Звук", "The part of the download");
        break;
    case Part::whole:
        name = QCoreApplication::translate("StatusText", "Загрузка", "The part of the download: the whole file");
        break;
    }
    // Rounded as the header rounds, so that the two never disagree on one stream.
    const int percent = int(std::round(std::clamp(p.fraction, 0.0, 1.0) * 100.0));
    QString line = QCoreApplication::translate("StatusText", "%1: %2 %", "Part of the download: percent")
                       .arg(name, QString::number(percent));
    if (p.totalBytes && *p.totalBytes > 0)
        line += QLatin1Char(' ')
            + QCoreApplication::translate("StatusText", "из %1", "Of the total size")
                  .arg((p.estimated ? QStringLiteral("~") : QString()) + bytes(*p.totalBytes));
    if (p.bytesPerSecond && *p.bytesPerSecond > 0)
        line += QStringLiteral(" · ")
            + QCoreApplication::translate("StatusText", "%1/с", "Speed").arg(bytes(*p.bytesPerSecond));
    if (p.secondsLeft && p.fraction < 1.0)
        line += QStringLiteral(" · ")
            + QCoreApplication::translate("StatusText", "ещё %1", "Time left").arg(duration(*p.secondsLeft));
    return line;
}

QString merging()
{
    return QCoreApplication::translate("StatusText", "Склеиваю видео и звук…");
}

namespace {
std::function<double()> &clock()
{
    static std::function<double()> now = [] {
        return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - ReferenceDate::unixOffsetSeconds;
    };
    return now;
}
} // namespace

void setClock(std::function<double()> now)
{
    clock() = std::move(now);
}

bool countsDown(const JobStatus &status)
{
    return status.kind() == JobStatus::Kind::retrying && status.failure().isSlow() && status.seconds() > 0;
}

QString retry(std::optional<int> code, int pauseSeconds, const YtDlpFailure &lastError, double due)
{
    // The slow kinds wait long: their line counts down to the next try.
    if (lastError.isSlow()) {
        const int left = due > 0 ? int(std::ceil(std::max(0.0, due - clock()()))) : pauseSeconds;
        QString why = reason(lastError);
        if (!why.isEmpty())
            why[0] = why[0].toUpper();
        const QString next = lastError.kind == YtDlpFailure::Kind::rateLimited
            ? QCoreApplication::translate("StatusText", "Продолжу сам через %1.")
            : QCoreApplication::translate("StatusText", "Проверю снова через %1.");
        return why + QStringLiteral(". ") + next.arg(duration(left));
    }
    QString line = code ? QCoreApplication::translate("StatusText", "Сбой (код %1).").arg(*code)
                        : QCoreApplication::translate("StatusText", "Готовый файл не найден.");
    line += QLatin1Char(' ')
        + QCoreApplication::translate("StatusText", "Новая попытка через %1 с. Попыток без ограничений.")
              .arg(pauseSeconds);
    const QString why = reasonOrLine(lastError);
    if (!why.isEmpty())
        line += QLatin1Char(' ') + QCoreApplication::translate("StatusText", "Причина: %1").arg(why);
    return line;
}

namespace {

QString streamStartsOver()
{
    return QCoreApplication::translate("StatusText", ". Недописанная часть скачается заново.");
}

QString failing(const YtDlpFailure &failure)
{
    return QCoreApplication::translate("StatusText", "Сбой: %1").arg(reasonOrLine(failure));
}

QString ytDlpSleeping(const YtDlpFailure &why, double seconds)
{
    const QString reasonText = reasonOrLine(why);
    const QString pause
        = QCoreApplication::translate("StatusText", "повтор через %1 с").arg(numbers().toString(seconds, 'g', 3));
    if (reasonText.isEmpty())
        return QCoreApplication::translate("StatusText", "Сбой связи — %1").arg(pause);
    return QCoreApplication::translate("StatusText", "%1 — %2", "Reason — pause")
        .arg(reasonText.at(0).toUpper() + reasonText.mid(1), pause);
}

QString waiting()
{
    return QCoreApplication::translate("StatusText", "Ожидает загрузки");
}
QString connecting()
{
    return QCoreApplication::translate("StatusText", "Подключение к YouTube…");
}
QString attempt(const QString &what, qint64 number)
{
    return QCoreApplication::translate("StatusText", "%1 (попытка %2)").arg(what, QString::number(number));
}
QString finished()
{
    return QCoreApplication::translate("StatusText", "Готово! Видео сохранено в папке.");
}
QString stopped()
{
    return QCoreApplication::translate("StatusText", "Остановлено. Частичные файлы сохранены.");
}
QString stoppedWhileWaiting()
{
    return QCoreApplication::translate("StatusText", "Остановлено. Можно продолжить.");
}
QString interrupted()
{
    return QCoreApplication::translate("StatusText", "Сессия прервалась — можно продолжить");
}
QString crashedAtResume()
{
    return QCoreApplication::translate("StatusText",
        "Приложение дважды аварийно закрылось, продолжая эту загрузку, поэтому она не "
        "продолжена сама. Нажми «Продолжить», чтобы попробовать снова.");
}
QString maybeNotAlone()
{
    return QCoreApplication::translate("StatusText",
        "Не удалось убедиться, что Burblet открыт один раз, поэтому загрузка не продолжена "
        "сама. Нажми «Продолжить», если другой копии нет.");
}
QString startingOver()
{
    return QCoreApplication::translate("StatusText", "Начинаю заново");
}
QString waitingForRoom(int neededMiB)
{
    if (neededMiB <= 0) // saved before the room was told
        return QCoreApplication::translate("StatusText", "Нет места на диске — освободи место, загрузка продолжится сама");
    return QCoreApplication::translate(
        "StatusText", "Нет места на диске: загрузке нужно %1 свободного места — освободи его, и она продолжится сама")
        .arg(bytes(double(neededMiB) * 1024 * 1024));
}
QString roomAgain()
{
    return QCoreApplication::translate("StatusText", "Место на диске есть — продолжаю");
}
QString networkBack()
{
    return QCoreApplication::translate("StatusText", "Сеть вернулась — продолжаю");
}
QString fragmentStuck(int fragment)
{
    return QCoreApplication::translate("StatusText", "Фрагмент %1 застрял — начинаю его заново").arg(fragment);
}

QString damaged()
{
    return QCoreApplication::translate(
        "StatusText", "Склейка не удаётся: частичные файлы повреждены — нажми «Начать заново».");
}

QString badRecord(int problem)
{
    using Problem = SavedJobCheck::Problem;
    QString what;
    switch (Problem(problem)) {
    case Problem::notAVideoLink:
        what = QCoreApplication::translate("SavedJobCheck", "ссылка не ведёт на видео YouTube");
        break;
    case Problem::nameLeavesFolder:
        what = QCoreApplication::translate("SavedJobCheck", "имя файла выводит за пределы папки");
        break;
    case Problem::folderNotAbsolute:
        what = QCoreApplication::translate("SavedJobCheck", "папка задана не полным путём");
        break;
    }
    return QCoreApplication::translate("StatusText",
        "Задание в файле состояния повреждено: %1 — запускать его нельзя. Удали его и начни "
        "загрузку заново.")
        .arg(what);
}

QString fileTooLarge(const QString &fileSystem)
{
    if (fileSystem.isEmpty())
        return QCoreApplication::translate("StatusText",
            "Файловая система папки не хранит такие большие файлы — загрузка остановлена. Выбери папку на "
            "другом диске и скачай ролик туда.");
    return QCoreApplication::translate("StatusText",
        "Файловая система папки (%1) не хранит такие большие файлы — загрузка остановлена. Выбери папку "
        "на другом диске и скачай ролик туда.")
        .arg(fileSystem);
}

QString refused(const YtDlpFailure &usage)
{
    if (!usage.option.isEmpty())
        return QCoreApplication::translate("StatusText", "yt-dlp не знает параметр %1 — обнови yt-dlp.")
            .arg(usage.option);
    return QCoreApplication::translate("StatusText", "yt-dlp не принял команду — обнови yt-dlp.");
}

QString folderUnavailable(const QString &why)
{
    return QCoreApplication::translate("StatusText", "Папка недоступна: %1").arg(why);
}
// A job saved before the problem was typed keeps its words.
QString folderProblem(int why, const QString &path)
{
    using Problem = FolderProblem::Kind;
    switch (Problem(why)) {
    case Problem::isFile:
        return QCoreApplication::translate("StatusText", "«%1» — это файл, а не папка.").arg(path);
    case Problem::notWritable:
        return QCoreApplication::translate("StatusText", "нет прав на запись в «%1».").arg(path);
    case Problem::cannotMake:
        return QCoreApplication::translate("StatusText", "не удалось создать папку «%1».").arg(path);
    case Problem::tooLong:
        return QCoreApplication::translate("StatusText", "путь к папке «%1» длиннее, чем позволяет система.").arg(path);
    }
    return path;
}
QString folderAway(const QString &folder)
{
    return QCoreApplication::translate(
        "StatusText", "«%1» не найдена (диск не подключён?) — загрузка продолжится, когда она появится.")
        .arg(folder);
}
QString folderBack()
{
    return QCoreApplication::translate("StatusText", "Папка снова на месте — продолжаю");
}
QString launchFailed(int why, const QString &platformText)
{
    // A job saved before the reason was typed keeps its words.
    const QString words = why == 0 ? platformText : ToolWords::launchWhy(LaunchFailure::Kind(why), platformText);
    return QCoreApplication::translate("StatusText", "Не удалось запустить: %1").arg(words);
}


QString cause(JobStatus::Cause cause, int fragment)
{
    switch (cause) {
    case JobStatus::Cause::none:
        break;
    case JobStatus::Cause::networkBack:
        return networkBack();
    case JobStatus::Cause::roomAgain:
        return roomAgain();
    case JobStatus::Cause::folderBack:
        return folderBack();
    case JobStatus::Cause::fragmentStuck:
        return fragmentStuck(fragment);
    case JobStatus::Cause::stalled:
        return QCoreApplication::translate("StatusText", "Загрузка минуту не двигалась — начинаю попытку заново");
    case JobStatus::Cause::throttled:
        return QCoreApplication::translate(
            "StatusText", "Скорость упала в двадцать раз и не поднимается — начинаю попытку заново");
    case JobStatus::Cause::woke:
        return QCoreApplication::translate("StatusText", "Компьютер проснулся — продолжаю");
    }
    return connecting();
}

} // namespace

QString of(const JobStatus &s)
{
    using Kind = JobStatus::Kind;
    switch (s.kind()) {
    case Kind::none:
        return {};
    case Kind::waiting:
        return waiting();
    case Kind::connecting:
        return attempt(cause(s.cause(), s.number()), s.attempt());
    case Kind::progress:
        return progress(s.part(), s.progress());
    case Kind::merging:
        return merging();
    case Kind::failing:
        return failing(s.failure());
    case Kind::retrying:
        return retry(s.exitCode(), s.pauseSeconds(), s.failure(), s.seconds())
            + (s.streamStartsOver() ? streamStartsOver() : QString());
    case Kind::ytDlpSleeping:
        return ytDlpSleeping(s.failure(), s.seconds());
    case Kind::restarting:
        return cause(s.cause(), s.number());
    case Kind::waitingForRoom:
        return waitingForRoom(s.number());
    case Kind::waitingForFolder:
        return folderUnavailable(folderAway(s.detail()));
    case Kind::finished:
        return finished();
    case Kind::startingOver:
        return startingOver();
    case Kind::stopped:
        return stopped();
    case Kind::stoppedWhileWaiting:
        return stoppedWhileWaiting();
    case Kind::interrupted:
        return interrupted();
    case Kind::toolMissing:
        return ToolWords::missingWithHelp(s.detail());
    case Kind::ytDlpOutdated:
        return ToolWords::outdated(s.detail());
    case Kind::commandRefused:
        return refused(s.failure());
    case Kind::folderUnavailable:
        return folderUnavailable(folderProblem(s.number(), s.detail()));
    case Kind::launchFailed:
        return launchFailed(s.number(), s.detail());
    case Kind::fileTooLarge:
        return fileTooLarge(s.detail());
    case Kind::badRecord:
        return badRecord(s.number());
    case Kind::crashedAtResume:
        return crashedAtResume();
    case Kind::maybeNotAlone:
        return maybeNotAlone();
    case Kind::damaged:
        return damaged();
    case Kind::nameRefused:
        return QCoreApplication::translate("StatusText",
            "Папка не принимает такое длинное имя файла — загрузка остановлена. Выбери другую папку или продолжи позже.");
    case Kind::queued:
        return QCoreApplication::translate("StatusText", "В очереди — начнётся сама после текущей загрузки");
    }
    return {};
}

QString of(const DownloadJob &job)
{
    if (!job.lastMessage.isEmpty() || job.status.kind() == JobStatus::Kind::none)
        return job.lastMessage;
    return of(job.status);
}

} // namespace burb::StatusText
