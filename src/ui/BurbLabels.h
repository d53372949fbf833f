#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class QWidget;

namespace burb {

// A card's title: a heading for assistive tools.
class BurbHeading : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A label in the application font with the given size, weight and colour.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

// The card heading: a green symbol followed by a white title at 14 semibold.
QWidget *makeCardTitle(const QString &title, const QString &symbolName, QWidget *parent = nullptr);

} // namespace burb
