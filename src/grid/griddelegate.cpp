/*
 * Paints a cell that carries a check state as a bare indicator centred in the cell, instead of the
 * style's usual text and box layout; every other cell goes to the base delegate.
 */
#include "grid/griddelegate.h"

#include <QApplication>
#include <QPainter>

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Any state other than Qt::Checked, partly checked included, draws as unticked.
    const bool ticked = check.toInt() == Qt::Checked;
    // The background and selection are drawn first, without indicator or text, so the only box is
    // the centred one drawn below.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem box(opt);
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    box.rect = QRect(QPoint(0, 0), indicator.size());
    // The box keeps the style's indicator size but is centred on the whole cell rather than placed
    // where the style would put it.
    box.rect.moveCenter(option.rect.center());
    box.state &= ~QStyle::State_HasFocus;
    box.state |= ticked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}
