/*
 * Builds the texts for both error kinds; a missing tool's long text wraps its short one.
 */
#include "BurbError.h"

#include <QCoreApplication>

namespace burb {

QString BurbError::errorDescription() const
{
    switch (m_kind) {
    case Kind::missingTool:
        return QCoreApplication::translate("BurbError", "%1. Проверь установку инструментов в README.")
            .arg(shortDescription());
    case Kind::invalidMetadata:
        return QCoreApplication::translate("BurbError", "yt-dlp вернул некорректные сведения о ролике.");
    }
    return {};
}

QString BurbError::shortDescription() const
{
    // This kind must be handled here: errorDescription calls back for it, and passing it on would
    // recurse without end.
    if (m_kind == Kind::missingTool)
        return QCoreApplication::translate("BurbError", "Не найден %1", "A program").arg(m_toolName);
    return errorDescription();
}

} // namespace burb
