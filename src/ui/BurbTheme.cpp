/*
 * Supplies the shared look: colours, fonts, tinted symbols, card outlines, number texts and the
 * application palette. Symbols go from an SVG resource through a tinted pixmap kept in
 * QPixmapCache to drawSymbol, which picks the size and pixel ratio for the painter at hand.
 * Pictures from resources are kept decoded in a separate table, while other files are read on each
 * call. The text helpers turn unusable numbers into 0 or no value before any integer conversion.
 */
#include "BurbTheme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QPixmapCache>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <QSvgRenderer>

#include <cmath>

namespace burb::BurbTheme {

namespace {
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}
} // namespace

QColor background()
{
    return rgb(0.035, 0.055, 0.048);
}
QColor surface()
{
    return rgb(0.076, 0.11, 0.089);
}
QColor inset()
{
    return rgb(0.035, 0.075, 0.054);
}
QColor edge()
{
    return rgb(0.17, 0.28, 0.18);
}
QColor green()
{
    return rgb(0.43, 0.88, 0.31);
}
QColor soft()
{
    return rgb(0.67, 0.73, 0.68);
}
QColor greenButtonText()
{
    return rgb(0.05, 0.11, 0.06);
}

QFont font(qreal size, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // A pixel size replaces the point size of the application font; fractions are rounded, so 12.5
    // becomes 13.
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

QFont mono(qreal size, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

namespace {
QString symbolPath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}
} // namespace

bool hasSymbol(const QString &name)
{
    return QFile::exists(symbolPath(name));
}

namespace {
QImage decode(const QString &path)
{
    // With the format named and detection off, the reader goes straight to
    // the built-in PNG decoder instead of loading every image plugin to ask
    // it first.
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    // Takes other formats, and also files named .png that the PNG reader could not decode. A
    // failure here gives a null image.
    return QImage(path);
}
} // namespace

QImage picture(const QString &path)
{
    // A file on disk may change between calls, so it is decoded afresh; resource contents are
    // fixed while the program runs.
    if (!path.startsWith(QLatin1String(":/")))
        return decode(path);
    static QHash<QString, QImage> decoded;
    auto found = decoded.constFind(path);
    // A failed decode is stored too, as a null image, and is not tried again.
    if (found == decoded.constEnd())
        found = decoded.insert(path, decode(path));
    return *found;
}

QPixmap symbol(const QString &name, const QColor &colour, int size, qreal devicePixelRatio)
{
    // Tinting re-renders the SVG, so results are kept; the set of names,
    // colours and sizes in the window is small.
    const QString key = QStringLiteral("burb-symbol|%1|%2|%3|%4")
                            .arg(name, colour.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    // Rounded up so the image is never short of pixels: size 16 at ratio 1.5 gives 24, and size 17
    // at 1.25 gives 22.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(symbolPath(name));
    // An unknown or broken symbol leaves the image transparent; that blank result is cached like
    // any other.
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        // SourceIn keeps the alpha of what was rendered and replaces its colour, so the SVG's own
        // colours do not matter, only its shape and opacity.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Without the ratio, the 24-pixel image from above would be drawn 24 units wide instead of 16.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawSymbol(QPainter &painter, const QString &name, const QColor &colour, const QRectF &rect)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The symbol is a square on the shorter side, centred in the rectangle: 20 by 14 gives size
    // 14, moved 3 in from the left.
    const int size = int(std::lround(std::min(rect.width(), rect.height())));
    const QPixmap pm = symbol(name, colour, size, dpr);
    const QPointF topLeft(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(topLeft, pm);
}

qint64 percent(double progress)
{
    // Converting NaN or an infinity to an integer is undefined, so they are caught before the
    // cast.
    if (!std::isfinite(progress))
        return 0;
    const double scaled = std::round(progress * 100.0);
    // Well inside the range of qint64, and whole numbers of this size are still exact in a double.
    constexpr double limit = 1e15;
    return qint64(std::clamp(scaled, -limit, limit));
}

QString percentText(double progress)
{
    return QString::number(percent(progress)) + QLatin1Char('%');
}

std::optional<QString> durationText(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return std::nullopt;
    if (*seconds >= 9.2e18) // does not fit a signed 64-bit count
        return std::nullopt;
    // Fractions are dropped, not rounded: 59.9 gives "0:59", and a positive value below one second
    // gives "0:00".
    const qint64 s = qint64(std::trunc(*seconds));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    // 3725 seconds gives "1:02:05". The leading part is not padded, so 65 seconds gives "1:05" in
    // the branch above.
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

void paintPanel(
    QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &stroke, qreal strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the line so the whole outline stays inside the widget.
    const qreal half = strokeWidth / 2.0;
    const QRectF r = rect.adjusted(half, half, -half, -half);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    // A pen of width 0 still draws a one-pixel line in Qt, so no outline means skipping the
    // stroke.
    if (strokeWidth > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, strokeWidth));
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}

void apply()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal;
    pal.setColor(QPalette::Window, background());
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Base, inset());
    pal.setColor(QPalette::AlternateBase, surface());
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, soft().darker(135));
    pal.setColor(QPalette::Button, inset());
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::Highlight, green().darker(150));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, surface());
    pal.setColor(QPalette::ToolTipText, Qt::white);
    pal.setColor(QPalette::Light, edge());
    pal.setColor(QPalette::Midlight, edge());
    pal.setColor(QPalette::Mid, edge());
    pal.setColor(QPalette::Dark, background());
    pal.setColor(QPalette::Shadow, Qt::black);
    pal.setColor(QPalette::Link, green());
    // Setting a role without a group fills all the groups, so the disabled colours must come after
    // the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, soft().darker(160));
    QApplication::setPalette(pal);
}

} // namespace burb::BurbTheme
