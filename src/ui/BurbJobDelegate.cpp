#include "BurbJobDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>

#include <algorithm>

#include "ui/BurbJobsModel.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"

namespace burb {

namespace {
constexpr int rowPadding = 12;
constexpr int symbolSize = 18;
constexpr int rowSpacing = 10;
constexpr int minGap = 8;
constexpr int maxLines = 2;
constexpr qreal pickedBarLeft = 5;
constexpr qreal pickedBarWidth = 3;

QFont percentFont()
{
    return BurbTheme::mono(12);
}

int viewWidth(const QStyleOptionViewItem &option)
{
    // Sizing goes by the viewport's width, as the option's rectangle need not be the row's final
    // one when a size hint is asked for.
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// Counts breaks plus one: "a\nb" has one break and gives 2, while empty text takes no line at all.
int lineCountOf(const QString &laidOut)
{
    return laidOut.isEmpty() ? 0 : int(laidOut.count(QLatin1Char('\n'))) + 1;
}

// One past the highest plain character, 0x2116. The slot table is indexed by character code and
// has this length, so a wider isPlain must raise it too.
constexpr char16_t plainEnd = 0x2117; // isPlain is false from here on
// Different characters measured at most: the pair table stays at 2 MiB.
constexpr size_t maxSlots = 512;

// Characters drawn one glyph each, left to right, whose widths add up with
// pair kerning: no marks, controls, separators or invisible formatting.
bool isPlain(char16_t c)
{
    // Surrogates are outside these ranges, so text with emoji goes to the real layout, as does
    // text with a line break.
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0x24f && c != 0xad) || (c >= 0x370 && c <= 0x3ff)
        || (c >= 0x400 && c <= 0x482) || (c >= 0x48a && c <= 0x4ff) || (c >= 0x2010 && c <= 0x2027)
        || (c >= 0x2030 && c <= 0x205e) || c == 0x2116;
}
} // namespace

BurbLineCounter::BurbLineCounter(const QFont &font) : m_font(font), m_metrics(font)
{
    const QFontMetrics fm(font);
    m_lineSpacing = fm.lineSpacing();
    m_leading = fm.leading();
}

int BurbLineCounter::height(int lines) const
{
    // Leading lies only between lines: with a spacing of 16 and a leading of 1, two lines take 31.
    return lines > 0 ? lines * m_lineSpacing - m_leading : 0;
}

// Gives a character its index into the advance and kerning tables, measuring it on first use.
// Returns -1 for a character that is not plain or no longer fits. The caches are filled from const
// methods, so a counter must not be shared between threads.
int BurbLineCounter::slotOf(char16_t c) const
{
    if (!isPlain(c))
        return -1;
    if (m_slots.empty())
        m_slots.assign(plainEnd, 0);
    // Stored as index plus one, which leaves 0 to mean not seen yet.
    quint16 &slot = m_slots[c];
    if (slot == 0) {
        // Past this many different characters the table would grow large.
        if (m_chars.size() >= maxSlots)
            return -1;
        m_chars.push_back(QChar(c));
        m_advances.push_back(m_metrics.horizontalAdvance(QChar(c)));
        slot = quint16(m_chars.size());
        if (int(m_chars.size()) > m_capacity) {
            // The capacity doubles from 64 up to 512, so the table is rarely copied.
            const int capacity = std::max(64, 2 * m_capacity);
            // NaN marks a pair not yet measured; 0 could not, being an ordinary kerning value.
            std::vector<qreal> kernings(size_t(capacity) * size_t(capacity), qQNaN());
            // The row length changes with the capacity, so rows are copied one by one: going from
            // 64 to 128, the pair (1, 2) moves from place 66 to 130.
            for (int a = 0; a < m_capacity; ++a)
                std::copy_n(m_kernings.begin() + a * m_capacity, m_capacity, kernings.begin() + a * capacity);
            m_kernings.swap(kernings);
            m_capacity = capacity;
        }
    }
    return slot - 1;
}

qreal BurbLineCounter::kerning(int a, int b) const
{
    qreal &kerning = m_kernings[size_t(a) * size_t(m_capacity) + size_t(b)];
    if (qIsNaN(kerning)) {
        const QChar pair[] = {m_chars[a], m_chars[b]};
        // If a pair measures 15.2 and its characters 8.3 and 8.1 alone, the kerning is -1.2. It is
        // kept, so each pair is measured once.
        kerning = m_metrics.horizontalAdvance(QString(pair, 2)) - m_advances[a] - m_advances[b];
    }
    return kerning;
}

// Returns nothing when a character has no slot. A result above stopAbove covers only the text read
// so far, so it tells that the text is too wide, not how wide it is.
std::optional<qreal> BurbLineCounter::estimate(const QString &text, qreal stopAbove) const
{
    qreal width = 0;
    int previous = -1;
    for (const QChar ch : text) {
        const int slot = slotOf(ch.unicode());
        if (slot < 0)
            return std::nullopt;
        width += m_advances[slot] + (previous >= 0 ? kerning(previous, slot) : 0);
        // Long messages are settled long before their end.
        if (width > stopAbove)
            return width;
        previous = slot;
    }
    return width;
}

int BurbLineCounter::laidOutLines(const QString &text, int width) const
{
    return lineCountOf(BurbText::layoutText(text, m_font, width, maxLines));
}

int BurbLineCounter::lines(const QString &text, int width) const
{
    if (text.isEmpty())
        return 0;
    // Corrections hold for one width only and come first, since they were taken from a real
    // layout.
    if (m_correctionsWidth == width) {
        const auto corrected = m_corrections.constFind(text);
        if (corrected != m_corrections.constEnd())
            return *corrected;
    }
    // Spaces at either end do not count toward the first line's width.
    if (!text.front().isSpace() && !text.back().isSpace()) {
        // Within a point of the edge, rounding could go either way.
        if (const auto measured = estimate(text, width + 1.0)) {
            // At a width of 200, a text of 198.5 is one line and one of 201.5 is two; 200.3 is too
            // close to call and is laid out.
            if (*measured <= width - 1.0)
                return 1;
            // Right only while maxLines is 2: too wide for one line then always means the maximum.
            // A higher limit would need a real count.
            if (*measured >= width + 1.0)
                return maxLines;
        }
    }
    return laidOutLines(text, width);
}

// Returns true only when the count used for sizing was wrong. The stored value makes the next
// lines() agree, so a row is not resized again and again.
bool BurbLineCounter::correct(const QString &text, int width, int laidOut) const
{
    if (lines(text, width) == laidOut)
        return false;
    if (m_correctionsWidth != width) {
        m_corrections.clear();
        m_correctionsWidth = width;
    }
    m_corrections.insert(text, laidOut);
    return true;
}

BurbJobDelegate::BurbJobDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_titles(BurbTheme::font(13, QFont::Medium)), m_messages(BurbTheme::font(11)),
      m_percentWidth(QFontMetrics(percentFont()).horizontalAdvance(QStringLiteral("100%")))
{
}

int BurbJobDelegate::textWidth(int rowWidth) const
{
    // A row of 400 with a percent width of 32 leaves 400 - 24 - 18 - 10 - 10 - 8 - 10 - 32 = 288.
    // The percent width is that of "100%", so the text does not shift as progress grows.
    return std::max(
        40, rowWidth - 2 * rowPadding - symbolSize - rowSpacing - rowSpacing - minGap - rowSpacing - m_percentWidth);
}

QSize BurbJobDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = viewWidth(option);
    const int available = textWidth(width);
    const int titleHeight = m_titles.height(m_titles.lines(index.data(BurbJobsModel::TitleRole).toString(), available));
    const int messageHeight
        = m_messages.height(m_messages.lines(index.data(BurbJobsModel::MessageRole).toString(), available));
    const int textHeight = titleHeight + (messageHeight > 0 ? 4 + messageHeight : 0);
    // A title of 16 and a message of 14 make 16 + 4 + 14 = 34, plus 24 of padding and the gap
    // below the row, which paint() leaves unpainted.
    return {width, 2 * rowPadding + std::max(textHeight, symbolSize) + rowGap};
}

void BurbJobDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int available = textWidth(int(option.rect.width()));
    const QString titleText = index.data(BurbJobsModel::TitleRole).toString();
    const QString messageText = index.data(BurbJobsModel::MessageRole).toString();
    const QString title = BurbText::layoutText(titleText, m_titles.font(), available, maxLines);
    const QString message = BurbText::layoutText(messageText, m_messages.font(), available, maxLines);
    const int titleHeight = m_titles.height(lineCountOf(title));
    const int messageHeight = m_messages.height(lineCountOf(message));

    // The row was sized without laying its text out; if that guess was wrong,
    // size it again from the layout.
    const bool titleWrong = m_titles.correct(titleText, available, lineCountOf(title));
    const bool messageWrong = m_messages.correct(messageText, available, lineCountOf(message));
    if (titleWrong || messageWrong) {
        auto *self = const_cast<BurbJobDelegate *>(this);
        QTimer::singleShot(0, self, [self, row = QPersistentModelIndex(index)] {
            if (row.isValid())
                emit self->sizeHintChanged(row);
        });
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rowRect = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    const bool selected = index.data(BurbJobsModel::SelectedRole).toBool();
    // The picked job, the one the main window shows and «Убрать выбранное из
    // списка» removes, stands out: a green outline and a green bar.
    BurbTheme::paintPanel(*painter, rowRect, 9, selected ? BurbTheme::inset() : BurbTheme::surface(),
        selected ? BurbTheme::green() : BurbTheme::edge(), selected ? 1.5 : 1.0);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(BurbTheme::green());
        painter->drawRoundedRect(QRectF(rowRect.left() + pickedBarLeft, rowRect.top() + rowPadding, pickedBarWidth,
                                     rowRect.height() - 2 * rowPadding),
            pickedBarWidth / 2.0, pickedBarWidth / 2.0);
    }

    const QRectF inner = rowRect.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);

    const QRectF symbolRect(inner.left(), inner.center().y() - symbolSize / 2.0, symbolSize, symbolSize);
    // A queued job shows its place where the others show their state.
    if (const int place = index.data(BurbJobsModel::PlaceRole).toInt(); place > 0) {
        painter->setPen(QPen(BurbTheme::green(), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(symbolRect.adjusted(0.75, 0.75, -0.75, -0.75));
        const QString number = QString::number(place);
        painter->setFont(BurbTheme::font(number.size() < 3 ? 10 : 7, QFont::Bold));
        painter->drawText(symbolRect.adjusted(-rowSpacing / 2.0, 0, rowSpacing / 2.0, 0), Qt::AlignCenter, number);
    } else {
        BurbTheme::drawSymbol(
            *painter, index.data(BurbJobsModel::StateSymbolRole).toString(), BurbTheme::green(), symbolRect);
    }

    const QString percent = index.data(BurbJobsModel::PercentRole).toString();
    painter->setFont(percentFont());
    painter->setPen(BurbTheme::green());
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, percent);

    const qreal textLeft = inner.left() + symbolSize + rowSpacing;
    const int textHeight = titleHeight + (messageHeight > 0 ? 4 + messageHeight : 0);
    qreal y = inner.center().y() - textHeight / 2.0;
    const qreal textSpan = inner.right() - textLeft;
    painter->setFont(m_titles.font());
    painter->setPen(Qt::white);
    painter->drawText(QRectF(textLeft, y, textSpan, titleHeight), Qt::AlignLeft | Qt::AlignTop, title);
    y += titleHeight + 4;
    painter->setFont(m_messages.font());
    painter->setPen(BurbTheme::soft());
    painter->drawText(QRectF(textLeft, y, textSpan, messageHeight), Qt::AlignLeft | Qt::AlignTop, message);

    // Like the buttons: only once the keyboard is in use.
    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus()
        && option.widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(BurbTheme::green(), 1.2));
        painter->setOpacity(0.6);
        painter->drawRoundedRect(rowRect.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
    painter->restore();
}

} // namespace burb
