#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QWidget;

// The building → floor → room cascade of drop-downs shared by the pages that pick a room. Picking (or
// typing) a building refills the floors, a floor refills the rooms. The page lays the three drop-downs
// out; their texts are what the operator picked or typed.
class RoomPicker : public QObject
{
    Q_OBJECT
public:
    enum class Mode
    {
        Editable, // texts may be typed; opening the building list refills the floors
        ListOnly, // only stored values can be picked
    };

    RoomPicker(const QSqlDatabase &db, Mode mode, QWidget *parent, const QString &buildingName,
               const QString &floorName, const QString &roomName);

    // The room drop-down's list shows each room's free beds ("208（空2）", "208（满）"); the text picked is
    // still the bare room number.
    void setShowsFreeBeds(bool shows) { m_showsFreeBeds = shows; }
    // The label of a room item in the list: its display role; its text (edit role) is the bare number.
    static QString freeBedsLabel(const QString &fangjianhao, int freeBeds);

    QComboBox *buildingBox() const { return m_building; }
    QComboBox *floorBox() const { return m_floor; }
    QComboBox *roomBox() const { return m_room; }

    // The texts as shown (untrimmed: the stores apply the trim rule); the room as its bare number.
    QString building() const;
    QString floor() const;
    QString room() const;

    void refillBuildings();
    void refillFloors();
    void refillRooms();

    // Shows a room: in the editable mode its texts, in the list mode the items that hold them (each list
    // refilled behind the one before it).
    void showPlace(const QString &louhao, const QString &louceng, const QString &fangjianhao);
    void clearTexts();

private:
    QSqlDatabase m_db;
    QComboBox *m_building;
    QComboBox *m_floor;
    QComboBox *m_room;
    bool m_showsFreeBeds = false;
};
