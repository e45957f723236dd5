/*
 * Draws the one-line key to the room board: four fill tiles in BoardView's fill colours and names,
 * a dot for each sex, a white empty-bed dot, and two round badges carrying one character each,
 * every item followed by its label. boardLegendWidth and paintBoardLegend walk the same item list
 * with the same step per item, so the width used for layout and for the printed sheet matches what
 * is painted. The BoardLegend widget asks for that width and a height of 22 and paints into its
 * own rect. boardTotalsText formats a building's totals as one line.
 */
#include "roomboard/boardlegend.h"

#include "roomboard/boardview.h"
#include "ui/fonts.h"

#include <QPainter>

namespace {

// Side of each swatch in pixels, and the gap after each label before the next swatch.
constexpr int swatch = 14;
constexpr int spacing = 12;

struct LegendItem
{
    enum Kind
    {
        Tile,
        Dot,
        Badge,
    } kind;
    QColor colour;
    QString mark;
    QString text;
};

// The list order is the left-to-right order on screen. The list is rebuilt on every call.
QList<LegendItem> legendItems()
{
    QList<LegendItem> items;
    for (RoomFill fill : {RoomFill::Empty, RoomFill::Partly, RoomFill::Full, RoomFill::Over})
        items << LegendItem{LegendItem::Tile, BoardView::fillColor(fill), {}, BoardView::fillName(fill)};
    items << LegendItem{LegendItem::Dot, BoardView::sexColor(QStringLiteral("男")), {}, QStringLiteral("男")};
    items << LegendItem{LegendItem::Dot, BoardView::sexColor(QStringLiteral("女")), {}, QStringLiteral("女")};
    items << LegendItem{LegendItem::Dot, Qt::white, {}, QStringLiteral("空床")};
    items << LegendItem{LegendItem::Badge, QColor(0xd0, 0x30, 0x30), QStringLiteral("修"),
                        QStringLiteral("报修未修好")};
    items << LegendItem{LegendItem::Badge, QColor(0xe0, 0x80, 0x00), QStringLiteral("费"),
                        QStringLiteral("水电费未缴")};
    return items;
}

// Static, so the font is built once and reused by every measure and paint.
const QFont &legendFont()
{
    static const QFont font = yaheiFont(12);
    return font;
}

} // namespace

int boardLegendWidth()
{
    const QFontMetrics metrics(legendFont());
    int width = 0;
    // Each item takes the swatch, 4 pixels, its label's advance and the spacing. A label 24 pixels
    // wide adds 14 + 4 + 24 + 12 = 54.
    for (const LegendItem &item : legendItems())
        width += swatch + 4 + metrics.horizontalAdvance(item.text) + spacing;
    return width;
}

void paintBoardLegend(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(legendFont());
    const QFontMetrics metrics(legendFont());
    int x = rect.left();
    // Centres the swatch vertically in rect; the labels use the full rect height with vertical
    // centring.
    const int y = rect.center().y() - swatch / 2;
    for (const LegendItem &item : legendItems()) {
        const QRect box(x, y, swatch, swatch);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.setBrush(item.colour);
        if (item.kind == LegendItem::Tile) {
            painter.drawRoundedRect(box, 3, 3);
        } else {
            // Badges are drawn without the grey outline; tiles and dots keep it.
            if (item.kind == LegendItem::Badge)
                painter.setPen(Qt::NoPen);
            painter.drawEllipse(box);
            if (!item.mark.isEmpty()) {
                // The mark is drawn at a pixel size of 10, then the legend font is set again so
                // the label after it is not drawn small.
                QFont small = legendFont();
                small.setPixelSize(10);
                painter.setFont(small);
                painter.setPen(Qt::white);
                painter.drawText(box, Qt::AlignCenter, item.mark);
                painter.setFont(legendFont());
            }
        }
        painter.setPen(QColor(0x30, 0x30, 0x30));
        const int textWidth = metrics.horizontalAdvance(item.text);
        painter.drawText(QRect(x + swatch + 4, rect.top(), textWidth + 2, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, item.text);
        x += swatch + 4 + textWidth + spacing;
    }
    painter.restore();
}

QString boardTotalsText(const BoardTotals &totals)
{
    QString text = QStringLiteral("房间 %1 间　床位 %2　入住 %3 人（男 %4，女 %5）　空床 %6")
                       .arg(totals.rooms)
                       .arg(totals.beds)
                       .arg(totals.lodged)
                       .arg(totals.males)
                       .arg(totals.females)
                       .arg(totals.freeBeds);
    // The over-occupied room count is appended only when at least one room is over.
    if (totals.overRooms > 0)
        text += QStringLiteral("　超员房间 %1 间").arg(totals.overRooms);
    return text;
}

BoardLegend::BoardLegend(QWidget *parent) : QWidget(parent) {}

QSize BoardLegend::sizeHint() const
{
    return QSize(boardLegendWidth(), 22);
}

void BoardLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBoardLegend(painter, rect());
}
