#include "BurbJobDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

#include "BurbJobsModel.h"
#include "BurbText.h"
#include "BurbTheme.h"

namespace burb {

namespace {
constexpr int rowPadding = 12;
constexpr int symbolSize = 18;
constexpr int rowSpacing = 10;
constexpr int minGap = 8;

QFont titleFont() { return BurbTheme::font(13, QFont::Medium); }
QFont messageFont() { return BurbTheme::font(11); }
QFont percentFont() { return BurbTheme::mono(12); }

int viewWidth(const QStyleOptionViewItem &option)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

struct RowText {
    QString title;
    QString message;
    int titleHeight;
    int messageHeight;
};

RowText layoutRow(const QModelIndex &index, int width)
{
    const QFontMetrics percentMetrics(percentFont());
    const int textWidth = std::max(40, width - 2 * rowPadding - symbolSize - rowSpacing - rowSpacing - minGap
                                           - rowSpacing - percentMetrics.horizontalAdvance(QStringLiteral("100%")));
    RowText text;
    text.title = BurbText::layoutText(index.data(BurbJobsModel::TitleRole).toString(), titleFont(), textWidth, 2);
    text.message = BurbText::layoutText(index.data(BurbJobsModel::MessageRole).toString(), messageFont(), textWidth, 2);
    const QFontMetrics tm(titleFont()), mm(messageFont());
    const auto height = [](const QString &s, const QFontMetrics &fm) {
        if (s.isEmpty())
            return 0;
        return int(s.count(QLatin1Char('\n')) + 1) * fm.lineSpacing() - fm.leading();
    };
    text.titleHeight = height(text.title, tm);
    text.messageHeight = height(text.message, mm);
    return text;
}
} // namespace

QSize BurbJobDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = viewWidth(option);
    const RowText text = layoutRow(index, width);
    const int textHeight = text.titleHeight + (text.messageHeight > 0 ? 4 + text.messageHeight : 0);
    return {width, 2 * rowPadding + std::max(textHeight, symbolSize) + rowGap};
}

void BurbJobDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    const bool selected = index.data(BurbJobsModel::SelectedRole).toBool();
    BurbTheme::paintPanel(*painter, row, 9, selected ? BurbTheme::inset() : BurbTheme::surface());

    const RowText text = layoutRow(index, int(option.rect.width()));
    const QRectF inner = row.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);

    BurbTheme::drawSymbol(*painter, index.data(BurbJobsModel::StateSymbolRole).toString(), BurbTheme::green(),
                          QRectF(inner.left(), inner.center().y() - symbolSize / 2.0, symbolSize, symbolSize));

    const QString percent = index.data(BurbJobsModel::PercentRole).toString();
    painter->setFont(percentFont());
    painter->setPen(BurbTheme::green());
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, percent);

    const qreal textLeft = inner.left() + symbolSize + rowSpacing;
    const int textHeight = text.titleHeight + (text.messageHeight > 0 ? 4 + text.messageHeight : 0);
    qreal y = inner.center().y() - textHeight / 2.0;
    const qreal textWidth = inner.right() - textLeft;
    painter->setFont(titleFont());
    painter->setPen(Qt::white);
    painter->drawText(QRectF(textLeft, y, textWidth, text.titleHeight), Qt::AlignLeft | Qt::AlignTop, text.title);
    y += text.titleHeight + 4;
    painter->setFont(messageFont());
    painter->setPen(BurbTheme::soft());
    painter->drawText(QRectF(textLeft, y, textWidth, text.messageHeight), Qt::AlignLeft | Qt::AlignTop, text.message);

    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(BurbTheme::green(), 1.2));
        painter->setOpacity(0.6);
        painter->drawRoundedRect(row.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }
    painter->restore();
}

} // namespace burb
