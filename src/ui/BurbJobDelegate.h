#pragma once

#include <QStyledItemDelegate>

namespace burb {

// Paints one row of the sheet: state symbol, title and message, percentage.
class BurbJobDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int rowGap = 7;
};

} // namespace burb
