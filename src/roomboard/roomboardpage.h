#pragma once

#include "accounts/loginstate.h"
#include "residents/lodgingstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QWidget>

class BoardView;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTableWidget;

// The page 房态图: one building's rooms as tiles (BoardView), the filters above it, the legend and totals,
// and the chosen room's residents beside it. The tile's menu acts on the room: 入住 and 报修 hand the room
// to the residents' and the repairs' pages; 调房 into it and 退房 of its residents are done here, and the
// board is read again at once.
class RoomBoardPage : public QWidget
{
    Q_OBJECT
public:
    RoomBoardPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reads the buildings and the chosen building again.
    void reload();
    // Rooms or residents changed elsewhere: read again now when shown, else when next shown.
    void dataChanged();
    // Shows the building, and the floor at the top when one is given (its rows are then the ones matched).
    void showPlace(const QString &louhao, const QString &louceng = QString());

    BoardView *view() const { return m_view; }
    // The tile's menu, its actions named boardCheckIn, boardTransferIn, boardCheckOut, boardRepair.
    QMenu *tileMenu(int index, QWidget *parent);
    // The filters as one line of text (for a printed board).
    QString filterText() const;

    // The actions of the tile's menu.
    void checkInTo(int index);
    void transferInto(int index);
    void checkOutOf(int index);
    void repairOf(int index);

signals:
    // The check-in panel, prefilled with the room.
    void checkInRequested(const LodgingPlace &place);
    // The repairs' form, prefilled with the room.
    void repairRequested(const LodgingPlace &place);
    // Residents were moved or checked out here: the lists that show them are stale.
    void occupancyChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildFilters();
    // Zoom, print and the exports, above the room's residents.
    QWidget *buildTools(QWidget *parent);
    void loadBuilding();
    void refillFilterChoices();
    void applyFilter();
    void showRoom(int index);
    LodgingPlace placeOf(int index) const;
    // Residents chosen in the list beside the board, or all of the room's when none is chosen.
    QList<int> residentsToCheckOut(int index, QStringList &names) const;
    void exportPdf();
    void exportPng();

    QSqlDatabase m_db;
    const LoginState &m_login;
    bool m_stale = true;
    BoardView *m_view = nullptr;
    QComboBox *m_building = nullptr;
    QComboBox *m_sex = nullptr;
    QComboBox *m_department = nullptr;
    QSpinBox *m_minFree = nullptr;
    QComboBox *m_floorFrom = nullptr;
    QComboBox *m_floorTo = nullptr;
    QLabel *m_totals = nullptr;
    QLabel *m_roomTitle = nullptr;
    QTableWidget *m_residents = nullptr;
};
