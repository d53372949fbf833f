#include "BurbError.h"

#include <QCoreApplication>

namespace burb {

QString BurbError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidMetadata:
        return QCoreApplication::translate("BurbError", "yt-dlp вернул некорректные сведения о ролике.");
    }
    return {};
}

} // namespace burb
