#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

namespace burb::BurbTheme {

// The fixed dark-green palette.
QColor background();
QColor surface();
QColor inset();
QColor edge();
QColor green();
QColor soft();
// The green button's near-black label colour.
QColor greenButtonText();

// Sizes are device-independent pixels; "regular" design is the application font.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);
QFont mono(qreal size, QFont::Weight weight = QFont::Normal);

// A project symbol (resources/icons/<name>.svg) drawn in one colour.
QPixmap symbol(const QString &name, const QColor &colour, int size, qreal devicePixelRatio = 1.0);
void drawSymbol(QPainter &painter, const QString &name, const QColor &colour, const QRectF &rect);
bool hasSymbol(const QString &name);

// A picture file decoded into an image; a resource is decoded once and
// shared (the window icon and the header show the same frog).
QImage picture(const QString &path);

// progress × 100 rounded half away from zero, for texts; 0 for values that
// are not finite, clamped for values far outside 0…1.
qint64 percent(double progress);
QString percentText(double progress); // "46%"

// The length line of the video card, or no value when no line is shown.
std::optional<QString> durationText(std::optional<double> seconds);

// Paints the antialiased rounded rectangle of a card: fill plus a 1-wide outline.
void paintPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &stroke = edge(),
    qreal strokeWidth = 1.0);

// Palette and style sheet for the whole application.
void apply();

} // namespace burb::BurbTheme
