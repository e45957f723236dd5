#include "ui/roompicker.h"

#include "core/text.h"
#include "db/lookup.h"
#include "ui/errorreport.h"
#include "ui/lookupcombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>

namespace {

// A drop-down that tells its picker when its list is about to open.
class PopupComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToShowPopup;

    void showPopup() override
    {
        if (aboutToShowPopup)
            aboutToShowPopup();
        QComboBox::showPopup();
    }
};

QComboBox *makeBox(QComboBox *box, const QString &name, RoomPicker::Mode mode)
{
    box->setObjectName(name);
    box->setMaxVisibleItems(20);
    box->setEditable(mode == RoomPicker::Mode::Editable);
    if (mode == RoomPicker::Mode::Editable) {
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    return box;
}

} // namespace

RoomPicker::RoomPicker(const QSqlDatabase &db, Mode mode, QWidget *parent, const QString &buildingName,
                       const QString &floorName, const QString &roomName)
    : QObject(parent), m_db(db)
{
    auto *building = new PopupComboBox(parent);
    m_building = makeBox(building, buildingName, mode);
    m_floor = makeBox(new QComboBox(parent), floorName, mode);
    m_room = makeBox(new QComboBox(parent), roomName, mode);

    if (mode == Mode::Editable) {
        building->aboutToShowPopup = [this] { runReported([this] { refillFloors(); }); };
        connect(m_building, &QComboBox::textActivated, this, reported([this] { refillFloors(); }));
        connect(m_building->lineEdit(), &QLineEdit::textEdited, this, reported([this] { refillFloors(); }));
        connect(m_floor, &QComboBox::textActivated, this, reported([this] { refillRooms(); }));
        connect(m_floor->lineEdit(), &QLineEdit::textEdited, this, reported([this] { refillRooms(); }));
    } else {
        connect(m_building, &QComboBox::currentIndexChanged, this, reported([this] { refillFloors(); }));
        connect(m_floor, &QComboBox::currentIndexChanged, this, reported([this] { refillRooms(); }));
    }
}

QString RoomPicker::building() const
{
    return m_building->currentText();
}

QString RoomPicker::floor() const
{
    return m_floor->currentText();
}

QString RoomPicker::room() const
{
    return m_room->currentText();
}

void RoomPicker::refillBuildings()
{
    xlk_info(buildings(m_db), m_building);
}

void RoomPicker::refillFloors()
{
    xlk_info(floors(m_db, trimBlanks(building())), m_floor);
}

void RoomPicker::refillRooms()
{
    xlk_info(roomsOf(m_db, trimBlanks(building()), trimBlanks(floor())), m_room);
}

void RoomPicker::showPlace(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    m_building->setEditText(louhao);
    m_floor->setEditText(louceng);
    m_room->setEditText(fangjianhao);
    refillBuildings();
    refillFloors();
    refillRooms();
}

void RoomPicker::clearTexts()
{
    m_floor->setEditText(QString());
    m_building->setEditText(QString());
    m_room->setEditText(QString());
}
