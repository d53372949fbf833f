#pragma once

#include <QString>

// What a screen reader says where the eye reads a figure or sees a change:
// numbers with their word in the right plural form (Qt's %n forms, so that
// Russian says «1 процент», «2 процента», «5 процентов»).
namespace burb::SpokenText {

// «54 процента».
QString percent(qint64 n);
// «Загружено 54 процента»: the gauge's figure, spoken.
QString loaded(qint64 n);
// «Загрузка началась: Title».
QString started(const QString &title);
// «Ролик найден — можно скачивать: Title».
QString found(const QString &line, const QString &title);

} // namespace burb::SpokenText
