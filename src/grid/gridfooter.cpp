/*
 * Paints one footer text per column of a table view, each under its column's section. The
 * constructor ties a repaint to every header resize, move and geometry change and to horizontal
 * scrolling, so the texts follow the columns. setTexts repaints only when the texts actually
 * change.
 */
#include "grid/gridfooter.h"

#include "ui/fonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(QTableView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setFont(yaheiFont(12, true));
    setAutoFillBackground(false);
    auto repaint = [this] { update(); };
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view->verticalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void GridFooter::setTexts(const QStringList &texts)
{
    if (texts == m_texts)
        return;
    m_texts = texts;
    update();
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(225, 225, 225));
    // Columns start where the view's viewport starts, right of the record numbers.
    const QWidget *viewport = m_view->viewport();
    QWidget *common = parentWidget();
    // When the footer and the viewport share this parent, the columns start at the viewport's
    // offset in it less the footer's own x; otherwise the start is the row-number header's width
    // plus the frame.
    const int left = common && common->isAncestorOf(viewport)
                         ? viewport->mapTo(common, QPoint(0, 0)).x() - x()
                         : m_view->verticalHeader()->width() + m_view->frameWidth();
    const int right = left + viewport->width();
    const QHeaderView *header = m_view->horizontalHeader();
    painter.setPen(QColor(200, 200, 200));
    painter.drawLine(0, 0, width(), 0);
    // Clipping to the viewport's span keeps a part-scrolled column from painting over the
    // record-number area.
    painter.setClipRect(QRect(left, 0, right - left, height()));
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QRect cell(left + header->sectionViewportPosition(i), 0, header->sectionSize(i), height());
        painter.setPen(QColor(200, 200, 200));
        painter.drawLine(cell.right(), 1, cell.right(), height());
        // A column without a text, whether past the end of the list or empty, still gets its
        // divider line.
        const QString text = m_texts.value(i);
        if (text.isEmpty())
            continue;
        painter.setPen(Qt::red);
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}
