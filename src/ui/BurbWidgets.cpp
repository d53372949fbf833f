/*
 * Holds the small painted parts the window is built from, with helpers for labels and card
 * headings. The widgets keep their look in members and draw it in paintEvent; a setter that
 * changes it calls update(), which schedules a repaint instead of painting at once. BurbCard
 * leaves its frame to BurbPanel and offers a layout through stack() for its contents. Only the
 * spinner animates, driven by a timer tied to its visibility.
 */
#include "BurbWidgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include "BurbTheme.h"

namespace burb {

BurbPanel::BurbPanel(qreal radius, const QColor &fill, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(fill)
{
}

void BurbPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BurbTheme::paintPanel(p, QRectF(rect()), m_radius, m_fill);
}

BurbCard::BurbCard(int spacing, QWidget *parent) : BurbPanel(15, BurbTheme::surface(), parent)
{
    // Built with the card as parent, the layout belongs to the card; m_stack only points to it.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(13, 13, 13, 13);
    stack->setSpacing(spacing);
    m_stack = stack;
}

BurbSymbol::BurbSymbol(const QString &name, const QColor &colour, int size, QWidget *parent)
    : QWidget(parent), m_name(name), m_colour(colour), m_size(size)
{
    setFixedSize(size, size);
}

void BurbSymbol::setSymbol(const QString &name, const QColor &colour)
{
    // An unchanged symbol costs no repaint, so callers may set it as often as they like.
    if (name == m_name && colour == m_colour)
        return;
    m_name = name;
    m_colour = colour;
    update();
}

void BurbSymbol::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BurbTheme::drawSymbol(p, m_name, m_colour, QRectF(rect()));
}

BurbSpinner::BurbSpinner(const QColor &colour, int size, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_size(size)
{
    setFixedSize(size, size);
}

void BurbSpinner::paintEvent(QPaintEvent *)
{
    // Eight spokes, the brightest one moving round.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // The 1 taken off leaves room for the round cap. At size 16 the pen is 2 wide and a spoke runs
    // from 3.15 to 7, its cap reaching 8, the widget's edge.
    const qreal outer = m_size / 2.0 - 1, inner = outer * 0.45;
    for (int i = 0; i < 8; ++i) {
        // Steps since this spoke was the brightest. Adding 8 keeps the remainder from going
        // negative: step 2 and spoke 5 give 5, so the opacity is 0.45. The oldest spoke, age 7,
        // still has 0.23.
        const int age = (m_step - i + 8) % 8;
        QColor colour = m_colour;
        colour.setAlphaF(float(1.0 - age * 0.11));
        p.setPen(QPen(colour, std::max(1.5, m_size / 8.0), Qt::SolidLine, Qt::RoundCap));
        // Widget y grows downwards, so a rising angle turns clockwise from the right-hand spoke.
        const qreal angle = i * M_PI / 4;
        p.drawLine(c + QPointF(std::cos(angle), std::sin(angle)) * inner,
                   c + QPointF(std::cos(angle), std::sin(angle)) * outer);
    }
}

void BurbSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Eight steps of 100 ms make one turn in 0.8 seconds.
    m_timer.start(100, this);
}

void BurbSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden spinner causes no wakeups; m_step is kept, so it goes on from the same spoke when
    // shown again.
    m_timer.stop();
}

void BurbSpinner::timerEvent(QTimerEvent *event)
{
    // Timers other than the spinner's own go to the base class.
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % 8;
    update();
}

BurbDot::BurbDot(int diameter, const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
{
    setFixedSize(diameter, diameter);
}

void BurbDot::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void BurbDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(QRectF(rect()));
}

BurbIconView::BurbIconView(const QString &imagePath, QWidget *parent) : QWidget(parent)
{
    // With an empty path m_image stays null, the same state that makes paintEvent draw the emoji.
    if (!imagePath.isEmpty())
        m_image = BurbTheme::picture(imagePath);
    setFixedSize(64, 64);
}

void BurbIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    QPainterPath clip;
    clip.addRoundedRect(frame, 18, 18);
    p.setClipPath(clip);
    if (!m_image.isNull()) {
        // Fit inside the frame, aspect kept.
        QSizeF size = m_image.size();
        // A 128 by 64 picture becomes 64 by 32 and is centred with its top at 16.
        size.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                            size.width(), size.height());
        p.drawImage(target, m_image);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(BurbTheme::inset());
        p.drawRoundedRect(frame, 22, 22);
        QFont emoji = BurbTheme::font(53);
        p.setFont(emoji);
        p.setPen(Qt::white);
        p.drawText(frame, Qt::AlignCenter, QStringLiteral("🐸"));
    }
    // The clip is lifted so that it cannot cut into the outline. Insetting by half a pixel keeps
    // the whole 1-wide pen inside the widget.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(BurbTheme::edge(), 1));
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text shows any markup characters literally instead of interpreting them.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QWidget *makeCardTitle(const QString &title, const QString &symbolName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(new BurbSymbol(symbolName, BurbTheme::green(), 16, box));
    auto *label = makeLabel(title, BurbTheme::font(14, QFont::DemiBold), Qt::white, box);
    label->setObjectName(QStringLiteral("cardTitle"));
    row->addWidget(label);
    // The fixed policy keeps the heading at its natural size when the card's stack has room to
    // spare.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace burb

namespace burb {

BurbComboBox::BurbComboBox(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // These colours serve the drop-down list; the closed field takes its own straight from the
    // theme in paintEvent.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, BurbTheme::surface());
    pal.setColor(QPalette::Window, BurbTheme::surface());
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Highlight, BurbTheme::edge());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
}

QSize BurbComboBox::sizeHint() const { return {QComboBox::sizeHint().width(), 28}; }

// Draws the whole closed field without calling the base class, so the style's own frame and arrow
// do not appear.
void BurbComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BurbTheme::paintPanel(p, QRectF(rect()), 7, BurbTheme::inset(), hasFocus() ? BurbTheme::green().darker(130) : BurbTheme::edge());
    const int chevron = 8;
    // Keeps the text clear of the chevron. At width 200 the text spans 10 to 174, while the
    // chevron is centred on 186 and starts at 182.5.
    const QRectF textRect(10, 0, width() - 10 - chevron - 18, height());
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::white) : BurbTheme::soft());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, int(textRect.width())));
    // An up-down chevron, as on a menu button.
    const qreal cx = width() - 10 - chevron / 2.0, cy = height() / 2.0;
    p.setPen(QPen(BurbTheme::soft(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Both strokes mirror around the middle: at height 28 this one peaks at 8.5 and the next
    // bottoms out at 19.5.
    p.drawPolyline(QPolygonF({QPointF(cx - 3.5, cy - 2), QPointF(cx, cy - 5.5), QPointF(cx + 3.5, cy - 2)}));
    p.drawPolyline(QPolygonF({QPointF(cx - 3.5, cy + 2), QPointF(cx, cy + 5.5), QPointF(cx + 3.5, cy + 2)}));
}

} // namespace burb
