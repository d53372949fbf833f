#include "SpokenText.h"

#include <QCoreApplication>

namespace burb::SpokenText {

QString percent(qint64 n)
{
    return QCoreApplication::translate("SpokenText", "%n процентов", nullptr, int(n));
}

QString loaded(qint64 n)
{
    return QCoreApplication::translate("SpokenText", "Загружено %n процентов", nullptr, int(n));
}

QString started(const QString &title)
{
    if (title.isEmpty())
        return QCoreApplication::translate("SpokenText", "Загрузка началась");
    return QCoreApplication::translate("SpokenText", "Загрузка началась: %1").arg(title);
}

QString found(const QString &line, const QString &title)
{
    if (title.isEmpty())
        return line;
    return QCoreApplication::translate("SpokenText", "%1: %2").arg(line, title);
}

} // namespace burb::SpokenText
