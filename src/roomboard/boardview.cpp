/*
 * BoardView is a scroll area that draws a building's rooms as tiles. Each floor is one row, top
 * floor first, with the floor's name in a label column on the left, and its rooms fill the columns
 * in store order. setBuilding stores the rooms and calls layOut, which builds m_rows, m_rowOf,
 * m_columnOf and the dimming flags for the current filter. The geometry helpers work in board
 * coordinates at zoom 1; only tileRect, roomAt, the scroll ranges and the paint transform apply
 * m_zoom and the scroll offset. paintBoard serves both the viewport and the printed sheet. Mouse,
 * keyboard and tooltip events find rooms through roomAt, and setCurrentRoom moves the selection
 * and emits currentRoomChanged.
 */
#include "roomboard/boardview.h"

#include "ui/fonts.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The layout at zoom 1, in pixels.
constexpr int margin = 8;
// The label column holds the floor name. With these values a column is 102 pixels apart and a row
// 76 pixels.
constexpr int labelWidth = 64;
constexpr int tileWidth = 96;
constexpr int tileHeight = 70;
constexpr int gap = 6;
constexpr int columnPitch = tileWidth + gap;
constexpr int rowPitch = tileHeight + gap;
// The zoom is clamped to this range by setZoom, and so also by the wheel and fitToWindow.
constexpr double smallestZoom = 0.25;
constexpr double largestZoom = 3.0;
// Below this the tiles are too small for texts: colour, sex and marks only.
constexpr double detailZoom = 0.45;
// Bed marks are 10 pixels across on a 13-pixel pitch, six to a line. Two lines give at most 12
// marks per tile.
constexpr int dot = 10;
constexpr int dotPitch = 13;
constexpr int dotsPerLine = 6;

// Compared with the residents' sex strings and with the sex filter.
const QString male = QStringLiteral("男");
const QString female = QStringLiteral("女");

// Made once: a tile draws three texts, and a font built per text costs more than the text.
const QFont &tileFont(int which)
{
    // Indexed by TileFont, so the enum's order must match this array and the metrics array in
    // drawLeft.
    static const QFont fonts[] = {yaheiFont(14, true), yaheiFont(12), yaheiFont(10, true)};
    return fonts[which];
}
enum TileFont
{
    NumberFont,
    CountFont,
    MarkFont,
};

// Texts are drawn at a point on their baseline: without a rectangle to lay them out in, a text costs a
// fraction of the time, which a board of thousands of tiles feels.
void drawLeft(QPainter &painter, int which, double left, double top, double height, const QString &text)
{
    // The baseline is top + (height − line height)/2 + ascent. This centres the font's line box in
    // the band from top to top + height.
    static const QFontMetricsF metrics[] = {QFontMetricsF(tileFont(NumberFont)),
                                            QFontMetricsF(tileFont(CountFont)),
                                            QFontMetricsF(tileFont(MarkFont))};
    const QFontMetricsF &m = metrics[which];
    painter.setFont(tileFont(which));
    painter.drawText(QPointF(left, top + (height - m.height()) / 2 + m.ascent()), text);
}

// Builds fresh metrics on each call; the callers here keep the result in statics.
double advance(int which, const QString &text)
{
    return QFontMetricsF(tileFont(which)).horizontalAdvance(text);
}

// None returns transparent. paintTile skips the strip and the text for None anyway.
QColor roomSexColor(RoomSex sex)
{
    switch (sex) {
    case RoomSex::Male:
        return BoardView::sexColor(male);
    case RoomSex::Female:
        return BoardView::sexColor(female);
    case RoomSex::Mixed:
        return QColor(0x8a, 0x4f, 0xd0);
    case RoomSex::Unknown:
        return QColor(0x88, 0x88, 0x88);
    case RoomSex::None:
        break;
    }
    return Qt::transparent;
}

QString roomSexText(RoomSex sex)
{
    switch (sex) {
    case RoomSex::Male:
        return male;
    case RoomSex::Female:
        return female;
    case RoomSex::Mixed:
        return QStringLiteral("混");
    case RoomSex::Unknown:
        return QStringLiteral("?");
    case RoomSex::None:
        break;
    }
    return QString();
}

// A small round badge with one character: the marks of an open repair and an unpaid reading.
void badge(QPainter &painter, const QRect &rect, const QColor &colour, const QString &text)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(rect);
    if (text.isEmpty())
        return;
    painter.setPen(Qt::white);
    // One character's width is measured once and used to centre whatever single character is
    // passed in.
    static const double width = advance(MarkFont, QStringLiteral("修"));
    drawLeft(painter, MarkFont, rect.center().x() + 0.5 - width / 2, rect.top(), rect.height(), text);
}

} // namespace

// A negative floor bound or a minFreeBeds of 0 sets no limit. floorIndex counts from 0 at the
// lowest floor. The sex filter passes empty rooms, and otherwise only rooms where every lodged
// resident has that sex: with 3 lodged, 2 of them male, a male filter fails because 2 ≠ 3.
bool roomMatches(const BoardRoom &room, int floorIndex, const BoardFilter &filter)
{
    if (filter.lowestFloor >= 0 && floorIndex < filter.lowestFloor)
        return false;
    if (filter.highestFloor >= 0 && floorIndex > filter.highestFloor)
        return false;
    if (filter.minFreeBeds > 0 && room.freeBeds() < filter.minFreeBeds)
        return false;
    if (!filter.sex.isEmpty() && room.lodged() > 0 && room.count(filter.sex) != room.lodged())
        return false;
    if (!filter.department.isEmpty() && !room.hasDepartment(filter.department))
        return false;
    return true;
}

// Marked opaque because paintEvent fills the whole exposed rect white itself. An arrow-key scroll
// step is half a tile pitch: 51 across, 38 down.
BoardView::BoardView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(columnPitch / 2);
    verticalScrollBar()->setSingleStep(rowPitch / 2);
}

QColor BoardView::fillColor(RoomFill fill)
{
    switch (fill) {
    case RoomFill::Empty:
        return QColor(0xee, 0xf1, 0xf4);
    case RoomFill::Partly:
        return QColor(0xc9, 0xea, 0xc0);
    case RoomFill::Full:
        return QColor(0xff, 0xd5, 0x8a);
    case RoomFill::Over:
        return QColor(0xf3, 0x9a, 0x9a);
    }
    return Qt::white;
}

QString BoardView::fillName(RoomFill fill)
{
    switch (fill) {
    case RoomFill::Empty:
        return QStringLiteral("空房");
    case RoomFill::Partly:
        return QStringLiteral("有空床");
    case RoomFill::Full:
        return QStringLiteral("住满");
    case RoomFill::Over:
        return QStringLiteral("超员");
    }
    return QString();
}

QColor BoardView::sexColor(const QString &sex)
{
    if (sex == male)
        return QColor(0x2f, 0x6f, 0xd6);
    if (sex == female)
        return QColor(0xe0, 0x52, 0x9c);
    return QColor(0x88, 0x88, 0x88);
}

// The current room is remembered by floor and room number before the swap, because indices can
// change with new data. Reloading the same louhao reselects that room (or none if it is gone) and
// keeps the scroll position. A different building clears the selection and scrolls to the
// top-left. currentRoomChanged is emitted either way.
void BoardView::setBuilding(BoardBuilding building)
{
    QString currentFloor;
    QString currentRoom;
    if (m_current >= 0) {
        currentFloor = m_building.rooms.at(m_current).louceng;
        currentRoom = m_building.rooms.at(m_current).fangjianhao;
    }
    const bool sameBuilding = building.louhao == m_building.louhao;
    m_building = std::move(building);
    layOut();
    const int again = sameBuilding ? roomIndex(currentFloor, currentRoom) : -1;
    m_current = again;
    if (!sameBuilding) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    viewport()->update();
    emit currentRoomChanged(m_current);
}

// Reuses the row mapping from the last layOut, so the room list must not have changed since then.
void BoardView::setFilter(const BoardFilter &filter)
{
    m_filter = filter;
    for (int i = 0; i < m_building.rooms.size(); ++i)
        m_dimmed[i] = !roomMatches(m_building.rooms.at(i), m_rows.at(m_rowOf.at(i)).floorIndex, m_filter);
    viewport()->update();
}

// Expects the rooms grouped by floor, lowest first. Each new floor is prepended, so row 0 is the
// top floor. For floors 1, 1, 2: m_rows becomes [{1, first 2, count 1}, {0, first 0, count 2}],
// m_columnOf becomes [0, 1, 0] and m_widest becomes 2.
void BoardView::layOut()
{
    const auto &rooms = m_building.rooms;
    m_rows.clear();
    m_rowOf.resize(rooms.size());
    m_columnOf.resize(rooms.size());
    m_dimmed.fill(false, rooms.size());
    m_widest = 0;
    // Rooms come by floor, lowest first: the rows are their runs, the top floor's first.
    int floorIndex = -1;
    for (int i = 0; i < rooms.size(); ++i) {
        if (i == 0 || rooms.at(i).louceng != rooms.at(i - 1).louceng) {
            ++floorIndex;
            m_rows.prepend(Row{floorIndex, i, 0});
        }
        m_columnOf[i] = m_rows.first().count++;
        m_widest = std::max(m_widest, m_rows.first().count);
    }
    // Row numbers are filled in only after every prepend, because each prepend shifts all later
    // rows down by one. For the example above, m_rowOf ends as [1, 1, 0].
    for (int row = 0; row < m_rows.size(); ++row)
        for (int i = 0; i < m_rows.at(row).count; ++i)
            m_rowOf[m_rows.at(row).first + i] = row;
    for (int i = 0; i < rooms.size(); ++i)
        m_dimmed[i] = !roomMatches(rooms.at(i), m_rows.at(m_rowOf.at(i)).floorIndex, m_filter);
    updateScrollBars();
}

// The trailing gap after the last column and the last row is dropped. With 2 columns and 2 rows:
// 16 + 64 + 204 − 6 = 278 wide and 16 + 152 − 6 = 162 high. An empty building gives 80×16.
QSize BoardView::boardSize() const
{
    return QSize(2 * margin + labelWidth + m_widest * columnPitch - (m_widest > 0 ? gap : 0),
                 2 * margin + int(m_rows.size()) * rowPitch - (m_rows.isEmpty() ? 0 : gap));
}

void BoardView::updateScrollBars()
{
    // The ranges let the scaled board's far edge reach the viewport's edge. A board smaller than
    // the viewport gets a range of 0.
    const QSize size = boardSize() * m_zoom;
    const QSize shown = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - shown.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - shown.height()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setPageStep(shown.height());
}

QPoint BoardView::boardOrigin() const
{
    return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QRect BoardView::tileRectOnBoard(int index) const
{
    return QRect(margin + labelWidth + m_columnOf.at(index) * columnPitch,
                 margin + m_rowOf.at(index) * rowPitch, tileWidth, tileHeight);
}

// The tile in viewport pixels: scaled by the zoom, then shifted by the scroll. An index out of
// range gives a null rect.
QRect BoardView::tileRect(int index) const
{
    if (index < 0 || index >= m_building.rooms.size())
        return QRect();
    const QRectF board = tileRectOnBoard(index);
    return QRectF(board.topLeft() * m_zoom, board.size() * m_zoom).toRect().translated(boardOrigin());
}

int BoardView::roomIndex(const QString &louceng, const QString &fangjianhao) const
{
    for (int i = 0; i < m_building.rooms.size(); ++i)
        if (m_building.rooms.at(i).louceng == louceng && m_building.rooms.at(i).fangjianhao == fangjianhao)
            return i;
    return -1;
}

// The inverse of tileRect. The board point is divided by the pitches to find the cell, then tested
// against the tile so the gaps miss. At zoom 1 with no scroll, (200, 50) gives x 128 and y 42, so
// column 1 and row 0. That tile covers 174–269 by 8–77 on the board, so it is a hit. The negative
// check is needed because int() truncates −0.5 to 0.
int BoardView::roomAt(const QPoint &viewportPoint) const
{
    const QPointF p = QPointF(viewportPoint - boardOrigin()) / m_zoom;
    const double x = p.x() - margin - labelWidth;
    const double y = p.y() - margin;
    if (x < 0 || y < 0)
        return -1;
    const int row = int(y / rowPitch);
    const int column = int(x / columnPitch);
    if (row >= m_rows.size() || column >= m_rows.at(row).count)
        return -1;
    const int index = m_rows.at(row).first + column;
    return QRectF(tileRectOnBoard(index)).contains(p) ? index : -1;
}

bool BoardView::isDimmed(int index) const
{
    return index >= 0 && index < m_dimmed.size() && m_dimmed.at(index);
}

// Any out-of-range index becomes −1 (no room). Re-selecting the current room does nothing and
// emits nothing. The view scrolls, centring the tile, only on an axis where the tile sticks out of
// the viewport.
void BoardView::setCurrentRoom(int index)
{
    if (index < -1 || index >= m_building.rooms.size())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    if (index >= 0) {
        const QRect rect = tileRect(index);
        const QRect shown = viewport()->rect();
        if (rect.left() < 0 || rect.right() > shown.right())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.center().x() -
                                            shown.center().x());
        if (rect.top() < 0 || rect.bottom() > shown.bottom())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.center().y() -
                                          shown.center().y());
    }
    viewport()->update();
    emit currentRoomChanged(index);
}

// m_building.floors is indexed by floorIndex, so it must list the floors in the same lowest-first
// order as the rooms. The row's scaled top ends up margin pixels below the viewport's top edge. An
// unknown floor leaves the scroll unchanged.
void BoardView::scrollToFloor(const QString &louceng)
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_building.floors.at(m_rows.at(row).floorIndex) == louceng) {
            verticalScrollBar()->setValue(int(std::lround((margin + row * rowPitch) * m_zoom)) - margin);
            return;
        }
}

// A negative anchor x means the viewport's centre. Going from zoom 1 to 2 at anchor (100, 100)
// with no scroll: the board point is (100, 100), and the new scroll is 200 − 100 = 100, so the
// same point stays under the anchor. The ranges are updated first so the new values are not
// clipped to the old range.
void BoardView::setZoom(double zoom, const QPoint &anchor)
{
    zoom = std::clamp(zoom, smallestZoom, largestZoom);
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    // The point under the anchor (the mouse, or the middle) stays under it.
    const QPoint at = anchor.x() < 0 ? viewport()->rect().center() : anchor;
    const QPointF onBoard = QPointF(at - boardOrigin()) / m_zoom;
    m_zoom = zoom;
    updateScrollBars();
    horizontalScrollBar()->setValue(int(std::lround(onBoard.x() * m_zoom - at.x())));
    verticalScrollBar()->setValue(int(std::lround(onBoard.y() * m_zoom - at.y())));
    viewport()->update();
}

// Because the zoom is clamped, a board that needs less than 0.25 still will not fit. The scroll
// then returns to the top-left.
void BoardView::fitToWindow()
{
    const QSize size = boardSize();
    if (size.isEmpty())
        return;
    const QSize shown = viewport()->size();
    setZoom(std::min(double(shown.width()) / size.width(), double(shown.height()) / size.height()));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

// clip is in board coordinates at zoom 1. Only the rows and columns it touches are painted; each
// row's last column is capped by its own count. When sheet is true the current-room outline is
// left out.
void BoardView::paintBoard(QPainter &painter, const QRect &clip, bool sheet) const
{
    painter.fillRect(clip, Qt::white);
    if (m_rows.isEmpty())
        return;
    const int firstRow = std::max(0, (clip.top() - margin) / rowPitch);
    const int lastRow = std::min(int(m_rows.size()) - 1, (clip.bottom() - margin) / rowPitch);
    const int firstColumn = std::max(0, (clip.left() - margin - labelWidth) / columnPitch);
    const int lastColumn = (clip.right() - margin - labelWidth) / columnPitch;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont &floorFont = tileFont(NumberFont);
    for (int row = firstRow; row <= lastRow; ++row) {
        const Row &r = m_rows.at(row);
        const QRect label(margin, margin + row * rowPitch, labelWidth - gap, tileHeight);
        if (label.intersects(clip)) {
            painter.setFont(floorFont);
            painter.setPen(QColor(0x40, 0x40, 0x40));
            painter.drawText(label, Qt::AlignCenter | Qt::TextWordWrap,
                             m_building.floors.at(r.floorIndex).isEmpty()
                                 ? QStringLiteral("（空）")
                                 : m_building.floors.at(r.floorIndex));
        }
        for (int column = firstColumn; column <= std::min(lastColumn, r.count - 1); ++column)
            paintTile(painter, r.first + column, !sheet);
    }
}

// A dimmed tile is painted at 22% opacity. Text appears only when the painter's horizontal scale
// reaches detailZoom, and that scale includes the printer's fit scale too. The repair badge sits
// at the top-right corner; the unpaid badge goes there, or 16 pixels to its left when both are
// present.
void BoardView::paintTile(QPainter &painter, int index, bool marksCurrent) const
{
    const BoardRoom &room = m_building.rooms.at(index);
    const QRect rect = tileRectOnBoard(index);
    const RoomFill fill = room.fill();
    const RoomSex sex = room.sex();
    painter.save();
    if (m_dimmed.at(index))
        painter.setOpacity(0.22);
    painter.setPen(QPen(QColor(0x9a, 0xa4, 0xae), 1));
    painter.setBrush(fillColor(fill));
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The room's sex as a strip down the left edge.
    if (sex != RoomSex::None) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomSexColor(sex));
        painter.drawRoundedRect(QRectF(rect.left() + 1, rect.top() + 6, 5, rect.height() - 12), 2, 2);
    }
    const bool detail = painter.worldTransform().m11() >= detailZoom;
    QRect marks(rect.right() - 17, rect.top() + 4, 14, 14);
    if (room.openRepair) {
        badge(painter, marks, QColor(0xd0, 0x30, 0x30), detail ? QStringLiteral("修") : QString());
        marks.translate(-16, 0);
    }
    if (room.unpaidReading) {
        badge(painter, marks, QColor(0xe0, 0x80, 0x00), detail ? QStringLiteral("费") : QString());
    }
    if (detail) {
        painter.setPen(QColor(0x20, 0x20, 0x20));
        drawLeft(painter, NumberFont, rect.left() + 10, rect.top() + 3, 20, room.fangjianhao);
        // One mark per bed, filled by a resident in his sex's colour; residents beyond the beds in red.
        const int marksCount = std::max(room.beds, room.lodged());
        if (marksCount <= 2 * dotsPerLine) {
            painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
            for (int i = 0; i < marksCount; ++i) {
                const QRectF at(rect.left() + 11 + (i % dotsPerLine) * dotPitch,
                                rect.top() + 26 + (i / dotsPerLine) * dotPitch, dot, dot);
                if (i < room.lodged())
                    painter.setBrush(i < room.beds ? sexColor(room.residents.at(i).sex) : QColor(0xc0, 0, 0));
                else
                    painter.setBrush(Qt::white);
                painter.drawEllipse(at);
            }
        }
        painter.setPen(fill == RoomFill::Over ? QColor(0xb0, 0, 0) : QColor(0x30, 0x30, 0x30));
        const double bottom = rect.bottom() - 18;
        drawLeft(painter, CountFont, rect.left() + 10, bottom, 16,
                 QStringLiteral("%1/%2").arg(room.lodged()).arg(room.beds));
        if (sex != RoomSex::None) {
            // One character, every one of them as wide as the font is high.
            static const double width = advance(CountFont, QStringLiteral("混"));
            painter.setPen(roomSexColor(sex));
            drawLeft(painter, CountFont, rect.right() - 6 - width, bottom, 16, roomSexText(sex));
        }
    }
    // Opacity goes back to 1, so the outline stays bright on a dimmed tile.
    if (marksCurrent && index == m_current) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x10, 0x50, 0xd0), 3));
        painter.drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    painter.restore();
}

void BoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    painter.translate(boardOrigin());
    painter.scale(m_zoom, m_zoom);
    // The exposed rect mapped back through the scroll and zoom, so paintBoard skips everything off
    // screen.
    const QRect clip = painter.worldTransform().inverted().mapRect(QRectF(event->rect())).toAlignedRect();
    paintBoard(painter, clip);
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Without Ctrl the wheel scrolls. With Ctrl, each 120-unit notch multiplies the zoom by 1.15 about
// the mouse position.
void BoardView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.15, steps), event->position().toPoint());
    event->accept();
}

// A left or right press on a gap or on the label column clears the current room, since roomAt
// returns −1 there.
void BoardView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        setCurrentRoom(roomAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void BoardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = roomAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        setCurrentRoom(index);
        emit roomActivated(index);
    }
}

// With no current room, any of these keys selects the first room of the top row. Up lowers the row
// number, which means a higher floor. Moving from column 5 to a row with 3 rooms lands on column
// 2.
void BoardView::moveCurrent(int key)
{
    if (m_building.rooms.isEmpty())
        return;
    if (m_current < 0) {
        setCurrentRoom(m_rows.first().first);
        return;
    }
    const int row = m_rowOf.at(m_current);
    const int column = m_columnOf.at(m_current);
    int targetRow = row;
    int targetColumn = column;
    switch (key) {
    case Qt::Key_Left:
        targetColumn = std::max(0, column - 1);
        break;
    case Qt::Key_Right:
        targetColumn = std::min(m_rows.at(row).count - 1, column + 1);
        break;
    case Qt::Key_Up:
        targetRow = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        targetRow = std::min(int(m_rows.size()) - 1, row + 1);
        break;
    case Qt::Key_Home:
        targetColumn = 0;
        break;
    case Qt::Key_End:
        targetColumn = m_rows.at(row).count - 1;
        break;
    default:
        return;
    }
    // A shorter floor above or below: its last room.
    targetColumn = std::min(targetColumn, m_rows.at(targetRow).count - 1);
    setCurrentRoom(m_rows.at(targetRow).first + targetColumn);
}

// Any other key, such as Page Up or Page Down, goes to the scroll area.
void BoardView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        moveCurrent(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            emit roomActivated(m_current);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void BoardView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the menu belongs to the current tile.
    // The scroll area hands its viewport's events on in the viewport's coordinates.
    const int index = event->reason() == QContextMenuEvent::Mouse ? roomAt(event->pos()) : m_current;
    if (index < 0)
        return;
    setCurrentRoom(index);
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(tileRect(index).center());
    emit roomMenuRequested(index, at);
}

QString BoardView::roomToolTip(int index) const
{
    const BoardRoom &room = m_building.rooms.at(index);
    QStringList lines;
    lines << QStringLiteral("%1 %2 %3　住%4人/标配%5")
                 .arg(m_building.louhao, room.louceng, room.fangjianhao)
                 .arg(room.lodged())
                 .arg(room.beds);
    for (const BoardResident &r : room.residents)
        lines << QStringLiteral("%1　%2　%3").arg(r.xingming, r.sex, r.bumen).trimmed();
    if (room.openRepair)
        lines << QStringLiteral("有未修好的报修");
    if (room.unpaidReading)
        lines << QStringLiteral("有未缴的水电费");
    return lines.join(QLatin1Char('\n'));
}

bool BoardView::viewportEvent(QEvent *event)
{
    // Returning true consumes the event either way. Passing the tile's rect makes the tooltip
    // close once the mouse leaves that tile.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = roomAt(help->pos());
        if (index < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), roomToolTip(index), viewport(), tileRect(index));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
