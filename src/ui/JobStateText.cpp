/*
 * Turns a job's state into a translated word and a symbol name, through two switches that must
 * cover the same states.
 */
#include "JobStateText.h"

#include <QCoreApplication>

#include "model/JobState.h"

namespace burb {

QString jobStateLabel(JobState state)
{
    switch (state) {
    case JobState::finished:
        return QCoreApplication::translate("JobStateText", "Готово");
    case JobState::downloading:
        return QCoreApplication::translate("JobStateText", "Загрузка");
    case JobState::retrying:
        return QCoreApplication::translate("JobStateText", "Повтор");
    // Paused shares the final return with values outside the enum; without a default label,
    // compilers can warn about a state not listed.
    case JobState::paused:
        break;
    }
    return QCoreApplication::translate("JobStateText", "Пауза");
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
