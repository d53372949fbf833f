#include "BurbError.h"

namespace burb {

QString BurbError::errorDescription() const
{
    switch (m_kind) {
    case Kind::missingTool:
        return shortDescription() + QStringLiteral(". Проверь установку инструментов в README.");
    case Kind::invalidMetadata:
        return QStringLiteral("yt-dlp вернул некорректные сведения о ролике.");
    }
    return {};
}

QString BurbError::shortDescription() const
{
    if (m_kind == Kind::missingTool)
        return QStringLiteral("Не найден ") + m_toolName;
    return errorDescription();
}

} // namespace burb
