#include "JobStateText.h"

#include "model/JobState.h"

namespace burb {

QString jobStateLabel(JobState state)
{
    switch (state) {
    case JobState::finished:
        return QStringLiteral("Готово");
    case JobState::downloading:
        return QStringLiteral("Загрузка");
    case JobState::retrying:
        return QStringLiteral("Повтор");
    case JobState::paused:
        break;
    }
    return QStringLiteral("Пауза");
}

QString jobStateSymbol(JobState state)
{
    switch (state) {
    case JobState::finished:
        return QStringLiteral("checkmark.circle.fill");
    case JobState::downloading:
        return QStringLiteral("arrow.down.circle");
    case JobState::retrying:
        return QStringLiteral("arrow.clockwise.circle");
    case JobState::paused:
        break;
    }
    return QStringLiteral("pause.circle");
}

} // namespace burb
