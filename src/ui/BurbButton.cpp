#include "BurbButton.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/BurbTheme.h"

namespace burb {

namespace {
constexpr int buttonHeight = 35;
constexpr int symbolSize = 14;
constexpr int symbolGap = 6;
constexpr qreal disabledOpacity = 0.4;
} // namespace

BurbButton::BurbButton(Kind kind, const QString &title, const QString &symbolName, QWidget *parent)
    : QPushButton(parent), m_kind(kind), m_symbol(symbolName)
{
    // Enter is handled here, the same in a dialog and in the main window.
    setAutoDefault(false);
    setText(title);
    setFont(kind == Kind::green ? BurbTheme::font(12, QFont::Bold) : BurbTheme::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BurbButton::setTitle(const QString &title)
{
    // Unchanged words tell an assistive tool nothing new.
    if (title == text())
        return;
    // A titled button is named by its title (Qt tells tools of the change).
    setText(title);
    updateGeometry();
    update();
}

void BurbButton::setSymbolName(const QString &symbolName)
{
    if (symbolName == m_symbol)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void BurbButton::setToolTipText(const QString &tip)
{
    setToolTip(tip);
    if (text().isEmpty() && accessibleName() != tip)
        setAccessibleName(tip);
}

void BurbButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

QSize BurbButton::sizeHint() const
{
    // A green button with a symbol and a title 40 pixels wide gets 2 * 15 + 14 + 6 + 40 = 90.
    const int margin = m_kind == Kind::green ? 15 : 13;
    int width = 2 * margin;
    const QFontMetrics fm(font());
    if (!m_symbol.isEmpty())
        width += symbolSize;
    if (!m_symbol.isEmpty() && !text().isEmpty())
        width += symbolGap;
    if (!text().isEmpty())
        width += fm.horizontalAdvance(text());
    return {width, buttonHeight};
}

QColor BurbButton::labelColour() const
{
    if (m_kind == Kind::green)
        return BurbTheme::greenButtonText();
    // A checked outline button is the choice made among its fellows.
    return isDown() || isChecked() ? BurbTheme::green() : QColor(Qt::white);
}

qreal BurbButton::drawOpacity() const
{
    // Tested first, so a disabled button looks the same whether or not it is down.
    if (!isEnabled())
        return disabledOpacity;
    if (isDown())
        return m_kind == Kind::green ? 0.75 : 0.72;
    return 1.0;
}

void BurbButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    const QRectF r = QRectF(rect());
    if (m_kind == Kind::green)
        BurbTheme::paintPanel(p, r, 9, BurbTheme::green(), Qt::transparent, 0);
    else
        BurbTheme::paintPanel(p, r, 9, BurbTheme::inset(), isChecked() ? BurbTheme::green() : BurbTheme::edge(), 1);

    const QColor colour = labelColour();
    const QFontMetrics fm(font());
    int contentWidth = 0;
    if (!m_symbol.isEmpty())
        contentWidth += symbolSize;
    if (!m_symbol.isEmpty() && !text().isEmpty())
        contentWidth += symbolGap;
    if (!text().isEmpty())
        contentWidth += fm.horizontalAdvance(text());
    qreal x = (width() - contentWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        BurbTheme::drawSymbol(p, m_symbol, colour, QRectF(x, (height() - symbolSize) / 2.0, symbolSize, symbolSize));
        x += symbolSize + symbolGap;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(colour);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // The ring marks keyboard focus only, as the platform styles do.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // On the green button a green ring would not show: it is dark there.
        const bool onGreen = m_kind == Kind::green;
        p.setOpacity(onGreen ? 0.85 : 0.6);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(onGreen ? BurbTheme::background() : BurbTheme::green(), onGreen ? 2.0 : 1.5));
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
}

} // namespace burb
