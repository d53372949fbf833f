#include "BurbError.h"

namespace burb {

QString BurbError::errorDescription() const
{
    switch (m_kind) {
    case Kind::missingTool:
        return QStringLiteral("Не найден ") + m_toolName + QStringLiteral(". Проверь установку инструментов в README.");
    case Kind::invalidMetadata:
        return QStringLiteral("yt-dlp вернул некорректные сведения о ролике.");
    case Kind::invalidURL:
        return QStringLiteral("Нужна ссылка на отдельное видео YouTube.");
    }
    return {};
}

} // namespace burb
