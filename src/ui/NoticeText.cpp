#include "NoticeText.h"

#include <QCoreApplication>

#include "ui/FailureWords.h"
#include "tools/YtDlpVersion.h"
#include "ui/ToolWords.h"

namespace burb::NoticeText {

QString of(const Notice &notice)
{
    using Kind = Notice::Kind;
    switch (notice.kind) {
    case Kind::ready:
        return QCoreApplication::translate("NoticeText", "Готов к работе");
    case Kind::loadingList:
        return QCoreApplication::translate("NoticeText", "Читаю список заданий…");
    case Kind::interruptedFound:
        return QCoreApplication::translate("NoticeText", "Найдено прерванное скачивание");
    case Kind::stopFirst:
        return QCoreApplication::translate("NoticeText", "Сначала останови текущую загрузку");
    case Kind::stopping:
        return QCoreApplication::translate("NoticeText", "Останавливаю без удаления частичных файлов…");
    case Kind::downloading:
        return QCoreApplication::translate("NoticeText", "Скачивание: %1").arg(notice.detail);
    case Kind::finished:
        return QCoreApplication::translate("NoticeText", "Загрузка завершена ✓");
    case Kind::damaged:
        return QCoreApplication::translate("NoticeText", "Загрузка остановлена: файлы повреждены");
    case Kind::waitingForRetry: {
        // Only a lost connection is waited for as such; anything else waits
        // for the next attempt, and says why.
        const YtDlpFailure why = notice.failure.value_or(YtDlpFailure{});
        if (why.kind == YtDlpFailure::Kind::network)
            return QCoreApplication::translate("NoticeText", "Жду восстановления соединения…");
        const QString reason = FailureWords::reasonOrLine(why);
        if (reason.isEmpty())
            return QCoreApplication::translate("NoticeText", "Жду новой попытки…");
        return QCoreApplication::translate("NoticeText", "Жду новой попытки: %1").arg(reason);
    }
    case Kind::stoppedCanContinue:
        return QCoreApplication::translate("NoticeText", "Загрузка остановлена — можно продолжить");
    case Kind::paused:
        return QCoreApplication::translate("NoticeText", "Загрузка приостановлена");
    case Kind::toolMissing:
        return ToolWords::missing(notice.detail);
    case Kind::ytDlpOutdated:
        return ToolWords::outdated(notice.detail);
    case Kind::failure:
        return notice.failure ? FailureWords::reason(*notice.failure) : QString();
    case Kind::saveFailed:
        return QCoreApplication::translate("NoticeText", "Не удаётся сохранить состояние: %1").arg(notice.detail);
    }
    return {};
}

QString foundToQueue()
{
    return QCoreApplication::translate("NoticeText", "Ролик найден — можно поставить в очередь");
}

QString of(const AnalysisState &analysis)
{
    using Kind = AnalysisState::Kind;
    switch (analysis.kind) {
    case Kind::invitation:
        return QCoreApplication::translate("NoticeText", "Вставь ссылку на YouTube — сведения появятся автоматически.");
    case Kind::awaitingLink:
        return QCoreApplication::translate("NoticeText", "Ожидаю правильную ссылку на отдельное видео YouTube…");
    case Kind::listLink:
        return QCoreApplication::translate("NoticeText", "Это ссылка на список видео");
    case Kind::preparing:
        return QCoreApplication::translate("NoticeText", "Подготовка анализа…");
    case Kind::reading:
        return QCoreApplication::translate("NoticeText", "Читаю сведения о ролике…");
    case Kind::found:
        return QCoreApplication::translate("NoticeText", "Ролик найден — можно скачивать");
    case Kind::failed:
        if (analysis.failure)
            return QCoreApplication::translate("NoticeText", "Анализ не удался: %1").arg(FailureWords::reasonOrLine(*analysis.failure));
        return QCoreApplication::translate("NoticeText", "Не удалось прочитать ролик. Проверь интернет, ссылку или доступ YouTube.");
    case Kind::launchFailed:
        return QCoreApplication::translate("NoticeText", "Не удалось запустить yt-dlp: %1")
            .arg(ToolWords::launchWhy(analysis.launch.kind, analysis.launch.platformText));
    case Kind::ytDlpMissing:
        return ToolWords::missingWithHelp(QStringLiteral("yt-dlp"));
    case Kind::ytDlpOutdated:
        return ToolWords::outdated(analysis.detail);
    }
    return {};
}

QString of(const PlaylistState &state)
{
    using Kind = PlaylistState::Kind;
    switch (state.kind) {
    case Kind::none:
    case Kind::found:
        return {};
    case Kind::waiting:
        return QCoreApplication::translate("NoticeText", "Подготовка к чтению списка…");
    case Kind::reading:
        return QCoreApplication::translate("NoticeText", "Читаю список видео…");
    case Kind::failed:
        if (state.failure)
            return QCoreApplication::translate("NoticeText", "Не удалось прочитать список: %1")
                .arg(FailureWords::reasonOrLine(*state.failure));
        return QCoreApplication::translate(
            "NoticeText", "Не удалось прочитать список. Проверь интернет, ссылку или доступ YouTube.");
    case Kind::launchFailed:
        return QCoreApplication::translate("NoticeText", "Не удалось запустить yt-dlp: %1")
            .arg(ToolWords::launchWhy(state.launch.kind, state.launch.platformText));
    case Kind::ytDlpMissing:
        return ToolWords::missingWithHelp(QStringLiteral("yt-dlp"));
    case Kind::ytDlpOutdated:
        return ToolWords::outdated(state.detail);
    }
    return {};
}

QString listSize(int videos)
{
    if (videos == 0)
        return QCoreApplication::translate("NoticeText", "В списке нет видео");
    return QCoreApplication::translate("NoticeText", "В списке %n роликов", nullptr, videos);
}

QString listQueued(int added)
{
    if (added == 0)
        return QCoreApplication::translate("NoticeText", "Всё из списка уже скачано в эту папку или ждёт в очереди");
    return QCoreApplication::translate("NoticeText", "В очередь добавлено %n роликов", nullptr, added);
}

QString of(const YtDlpCheck &check)
{
    using Problem = YtDlpCheck::Problem;
    switch (check.problem) {
    case Problem::missing:
        return ToolWords::missing(QStringLiteral("yt-dlp"));
    case Problem::outdated:
        return check.version ? ToolWords::outdated(check.version->text) : QString();
    case Problem::stale:
        return check.version ? ToolWords::stale(check.version->text, check.newest ? check.newest->text : QString())
                             : QString();
    case Problem::brokenBySite:
        if (check.nightlyOffered && check.version)
            return ToolWords::nightlyOffer(check.version->text);
        if (check.newest)
            return QCoreApplication::translate(
                "NoticeText", "YouTube изменился, и этот yt-dlp с ним не справляется — вышел yt-dlp %1")
                .arg(check.newest->text);
        return QCoreApplication::translate("NoticeText", "YouTube изменился, и этот yt-dlp с ним не справляется");
    case Problem::none:
    case Problem::unprobed:
        break;
    }
    return {};
}

QString of(const InstallOutcome &outcome)
{
    using Kind = InstallOutcome::Kind;
    switch (outcome.kind) {
    case Kind::installed:
        return QCoreApplication::translate("InstallText", "yt-dlp установлен в %1").arg(outcome.detail);
    case Kind::noConnection:
        return QCoreApplication::translate("InstallText", "Нет связи с сервером обновлений — проверь подключение к интернету");
    case Kind::noAnswer:
        return QCoreApplication::translate("InstallText", "Сервер обновлений не ответил вовремя — yt-dlp не обновлён");
    case Kind::cutShort:
        return QCoreApplication::translate("InstallText", "Загрузка yt-dlp оборвалась — файл не установлен");
    case Kind::serverError:
        return QCoreApplication::translate("InstallText", "Сервер обновлений ответил ошибкой (HTTP %1) — yt-dlp не обновлён")
            .arg(outcome.number);
    case Kind::noPython:
        return QCoreApplication::translate("InstallText", "Для yt-dlp нужен python3 версии 3.10 или новее — установи его и попробуй снова");
    case Kind::noSignature:
        return QCoreApplication::translate("InstallText", "Сервер обновлений не дал подписи к списку контрольных сумм — yt-dlp не обновлён");
    case Kind::badSignature:
        return QCoreApplication::translate("InstallText", "Подпись списка контрольных сумм неверна — yt-dlp не обновлён");
    case Kind::otherKey:
        return QCoreApplication::translate("InstallText", "Список контрольных сумм подписан не ключом yt-dlp — yt-dlp не обновлён");
    case Kind::noGpgv:
        return QCoreApplication::translate("InstallText", "Для проверки подписи нужна программа gpgv — установи пакет gpgv и попробуй снова");
    case Kind::noKey:
        return QCoreApplication::translate("InstallText", "Не найден ключ для проверки подписи yt-dlp — yt-dlp не обновлён");
    case Kind::sumsTooBig:
        return QCoreApplication::translate("InstallText", "Список контрольных сумм слишком велик — yt-dlp не обновлён");
    case Kind::signatureTooBig:
        return QCoreApplication::translate("InstallText", "Подпись списка контрольных сумм слишком велика — yt-dlp не обновлён");
    case Kind::programTooBig:
        return QCoreApplication::translate(
            "InstallText", "Файл yt-dlp на сервере больше %1 МиБ — это не yt-dlp, файл не установлен")
            .arg(outcome.number);
    case Kind::twoSums:
        return QCoreApplication::translate("InstallText", "В списке контрольных сумм yt-dlp назван дважды — файл не установлен");
    case Kind::older:
        return QCoreApplication::translate(
            "InstallText", "Загруженный yt-dlp %1 старее установленного %2 — оставляю установленный")
            .arg(outcome.detail, outcome.reason);
    case Kind::noSum:
        return QCoreApplication::translate("InstallText", "В списке контрольных сумм нет yt-dlp — файл не установлен");
    case Kind::badSum:
        return QCoreApplication::translate("InstallText", "Контрольная сумма не совпала — файл не установлен");
    case Kind::notWorking:
        return QCoreApplication::translate("InstallText", "Загруженный файл не работает как yt-dlp — файл не установлен");
    case Kind::tooOld:
        return QCoreApplication::translate("InstallText", "Загруженный yt-dlp версии %1 старее нужной %2 — файл не установлен")
            .arg(outcome.detail, YtDlpVersion::firstSupportedText());
    case Kind::tooLong:
        return QCoreApplication::translate("InstallText", "Обновление yt-dlp не уложилось в отведённое время — yt-dlp не обновлён");
    case Kind::cancelled:
        return QCoreApplication::translate("InstallText", "Обновление yt-dlp отменено — прежний файл не тронут");
    case Kind::noTemporaryFolder:
        return QCoreApplication::translate("InstallText", "Не удалось создать временную папку — yt-dlp не обновлён");
    case Kind::cannotMakeFolder:
        return QCoreApplication::translate("InstallText", "Не удалось создать папку %1").arg(outcome.detail);
    case Kind::cannotWrite:
        return QCoreApplication::translate("InstallText", "Не удалось записать yt-dlp: %1").arg(outcome.detail);
    case Kind::cannotMakeExecutable:
        return QCoreApplication::translate("InstallText", "Не удалось сделать yt-dlp исполняемым");
    case Kind::cannotReplace:
        return QCoreApplication::translate("InstallText", "Не удалось заменить %1: %2").arg(outcome.detail, outcome.reason);
    }
    return {};
}

} // namespace burb::NoticeText
