#pragma once

#include "roomboard/roomboardstore.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QRect>

class QPainter;

// Which rooms the operator is looking for; the others are drawn dimmed, so the plan keeps its shape.
struct BoardFilter
{
    QString sex;        // 男 or 女: rooms where only that sex lives, and empty rooms; empty: any
    QString department; // rooms with a resident of that department; empty: any
    int minFreeBeds = 0;
    // Floors by their place in the building's natural order, both ends included; -1: open end.
    int lowestFloor = -1;
    int highestFloor = -1;
};

bool roomMatches(const BoardRoom &room, int floorIndex, const BoardFilter &filter);

// The board of one building, every tile painted by this one widget: floors as rows, the top floor first,
// the rooms of a floor in natural order. The tiles are laid out once per building; a point finds its
// tile by arithmetic on that layout. Click selects, double-click or Enter activates, the arrows move
// between tiles, Ctrl+wheel zooms.
class BoardView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit BoardView(QWidget *parent = nullptr);

    // Keeps the zoom, and the current room when the new building still has it.
    void setBuilding(BoardBuilding building);
    const BoardBuilding &building() const { return m_building; }
    void setFilter(const BoardFilter &filter);
    const BoardFilter &filter() const { return m_filter; }

    // The room's index in building().rooms, or -1.
    int roomIndex(const QString &louceng, const QString &fangjianhao) const;
    // The tile under a point of the viewport, or -1.
    int roomAt(const QPoint &viewportPoint) const;
    // The tile's rectangle in the viewport as drawn now.
    QRect tileRect(int index) const;
    bool isDimmed(int index) const;
    // What hovering the tile shows: the room, its residents' names and departments, its marks.
    QString roomToolTip(int index) const;
    int currentRoom() const { return m_current; }
    void setCurrentRoom(int index);
    void scrollToFloor(const QString &louceng);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom, const QPoint &anchor = QPoint(-1, -1));
    // The whole building in the viewport (within the zoom's bounds).
    void fitToWindow();

    // The board at zoom 1: its size, and its painting of what lies in `clip` (board coordinates); a sheet
    // (print, PDF, PNG) leaves the current room unmarked.
    QSize boardSize() const;
    void paintBoard(QPainter &painter, const QRect &clip, bool sheet = false) const;

    static QColor fillColor(RoomFill fill);
    static QString fillName(RoomFill fill);
    static QColor sexColor(const QString &sex);

signals:
    void currentRoomChanged(int index);
    void roomActivated(int index);
    void roomMenuRequested(int index, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Row
    {
        int floorIndex = 0; // in building().floors
        int first = 0;      // the first room's index
        int count = 0;
    };
    void layOut();
    void updateScrollBars();
    QPoint boardOrigin() const; // the board's top-left in the viewport
    QRect tileRectOnBoard(int index) const;
    void paintTile(QPainter &painter, int index, bool marksCurrent) const;
    void moveCurrent(int key);

    BoardBuilding m_building;
    BoardFilter m_filter;
    QList<Row> m_rows;     // top floor first
    QList<int> m_rowOf;    // each room's row
    QList<int> m_columnOf; // each room's place in its row
    QList<bool> m_dimmed;
    int m_widest = 0;
    int m_current = -1;
    double m_zoom = 1.0;
};
