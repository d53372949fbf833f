#include "NoticeText.h"

#include <QCoreApplication>

#include "ui/FailureWords.h"
#include "ui/ToolWords.h"

namespace burb::NoticeText {

QString of(const Notice &notice)
{
    using Kind = Notice::Kind;
    switch (notice.kind) {
    case Kind::ready:
        return QCoreApplication::translate("NoticeText", "Готов к работе");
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
    case Kind::waitingForNetwork:
        return QCoreApplication::translate("NoticeText", "Жду восстановления соединения…");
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

QString of(const AnalysisState &analysis)
{
    using Kind = AnalysisState::Kind;
    switch (analysis.kind) {
    case Kind::invitation:
        return QCoreApplication::translate("NoticeText", "Вставь ссылку на YouTube — сведения появятся автоматически.");
    case Kind::awaitingLink:
        return QCoreApplication::translate("NoticeText", "Ожидаю правильную ссылку на отдельное видео YouTube…");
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

QString of(const YtDlpCheck &check)
{
    using Problem = YtDlpCheck::Problem;
    switch (check.problem) {
    case Problem::missing:
        return ToolWords::missing(QStringLiteral("yt-dlp"));
    case Problem::outdated:
        return check.version ? ToolWords::outdated(check.version->text) : QString();
    case Problem::stale:
        return check.version ? ToolWords::stale(check.version->text) : QString();
    case Problem::none:
    case Problem::unprobed:
        break;
    }
    return {};
}

} // namespace burb::NoticeText
