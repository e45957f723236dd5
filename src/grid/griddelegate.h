#pragma once

#include <QStyledItemDelegate>

// Draws check-box columns as a ticked or unticked box in the middle of the cell.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
