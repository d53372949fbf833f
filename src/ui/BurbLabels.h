#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace burb {

// A label in the application font with the given size, weight and colour.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

// The card heading: a green symbol followed by a white title at 14 semibold.
QWidget *makeCardTitle(const QString &title, const QString &symbolName, QWidget *parent = nullptr);

} // namespace burb
