/*
 * Builds the linked building, floor and room drop-downs and keeps them in step with the database.
 * A change of building refills the floors, and a change of floor refills the rooms. In the
 * editable mode these refills follow typing, picking and the opening of the building list. In the
 * list mode they follow a change of the picked index. Room items hold the bare number as their
 * text and may also carry a free-beds label for display, which room() looks past.
 */
#include "ui/roompicker.h"

#include "core/text.h"
#include "db/lookup.h"
#include "ui/errorreport.h"
#include "ui/lookupcombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <functional>

namespace {

// A drop-down that tells its picker when its list is about to open.
class PopupComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToShowPopup;

    // Runs the hook, when one is set, before the list opens, so the list can be refilled first.
    void showPopup() override
    {
        if (aboutToShowPopup)
            aboutToShowPopup();
        QComboBox::showPopup();
    }
};

// Room items: the list shows a label (the free-beds role) where one is set, while the text an editable
// drop-down takes on picking (the edit role) stays the bare room number.
constexpr int labelRole = Qt::UserRole + 1;

class RoomItemModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            // An item with no label shows its stored text, so a room whose count is not known
            // shows its bare number.
            const QVariant label = QStandardItemModel::data(index, labelRole);
            if (label.isValid())
                return label;
        }
        return QStandardItemModel::data(index, role);
    }
};

// Names the box and shows up to 20 items. In the editable mode it turns off completion and
// insertion, so typed text is never completed to another entry or added to the list.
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
    // Only the building box is a PopupComboBox, because only the opening of its list is hooked.
    auto *building = new PopupComboBox(parent);
    m_building = makeBox(building, buildingName, mode);
    m_floor = makeBox(new QComboBox(parent), floorName, mode);
    m_room = makeBox(new QComboBox(parent), roomName, mode);
    // The room box gets the model that displays labels. The box is the model's parent.
    m_room->setModel(new RoomItemModel(m_room));

    if (mode == Mode::Editable) {
        // Opening the building list refills the floors for whatever building text is there now.
        building->aboutToShowPopup = [this] { runReported([this] { refillFloors(); }); };
        connect(m_building, &QComboBox::textActivated, this, reported([this] { refillFloors(); }));
        // textEdited comes only from the user, so each keystroke in the building refills the
        // floors. Setting the text from code does not refill them.
        connect(m_building->lineEdit(), &QLineEdit::textEdited, this, reported([this] { refillFloors(); }));
        connect(m_floor, &QComboBox::textActivated, this, reported([this] { refillRooms(); }));
        connect(m_floor->lineEdit(), &QLineEdit::textEdited, this, reported([this] { refillRooms(); }));
    } else {
        // xlk_info blocks signals, so a refill never raises currentIndexChanged itself. Only a
        // real pick moves the cascade one step further.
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
    // In the list mode currentText can be the label, for example "208（空2）". The item's edit role
    // still holds "208". An editable box already shows the edit role, so its text is returned as
    // it is.
    if (!m_room->isEditable() && m_room->currentIndex() >= 0)
        return m_room->itemData(m_room->currentIndex(), Qt::EditRole).toString();
    return m_room->currentText();
}

QString RoomPicker::freeBedsLabel(const QString &fangjianhao, int freeBeds)
{
    // Zero or fewer free beds read as full: -1 gives "105（满）", and 3 gives "105（空3）".
    if (freeBeds <= 0)
        return fangjianhao + QStringLiteral("（满）");
    return fangjianhao + QStringLiteral("（空%1）").arg(freeBeds);
}

void RoomPicker::refillBuildings()
{
    xlk_info(buildings(m_db), m_building);
}

void RoomPicker::refillFloors()
{
    // The building text is passed through trimBlanks before the lookup, the same rule the stores
    // apply.
    xlk_info(floors(m_db, trimBlanks(building())), m_floor);
}

void RoomPicker::refillRooms()
{
    if (!m_showsFreeBeds) {
        xlk_info(roomsOf(m_db, trimBlanks(building()), trimBlanks(floor())), m_room);
        return;
    }
    // With labels, the room numbers are added first. Labels are then set by index, so item i is
    // choices[i]. A choice whose count is not known gets no label.
    const QList<RoomChoice> choices = roomChoices(m_db, trimBlanks(building()), trimBlanks(floor()));
    QStringList rooms;
    for (const RoomChoice &choice : choices)
        rooms << choice.fangjianhao;
    xlk_info(rooms, m_room);
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).known)
            m_room->setItemData(i, freeBedsLabel(choices.at(i).fangjianhao, choices.at(i).freeBeds),
                                labelRole);
}

void RoomPicker::showPlace(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    // The texts are set before the refills, so each lookup uses the texts just set. xlk_info keeps
    // an editable box's text across its refill.
    if (m_building->isEditable()) {
        m_building->setEditText(louhao);
        m_floor->setEditText(louceng);
        m_room->setEditText(fangjianhao);
        refillBuildings();
        refillFloors();
        refillRooms();
        return;
    }
    // Picking an item refills the list after it.
    refillBuildings();
    m_building->setCurrentIndex(m_building->findText(louhao));
    m_floor->setCurrentIndex(m_floor->findText(louceng));
    // Rooms are found by their edit role, the bare number, because their shown text may carry a
    // label. A room that is not found leaves nothing picked.
    m_room->setCurrentIndex(m_room->findData(fangjianhao, Qt::EditRole));
}

void RoomPicker::clearTexts()
{
    // setEditText does nothing on a list-only box. It also raises no textEdited, so clearing
    // triggers no refill.
    m_floor->setEditText(QString());
    m_building->setEditText(QString());
    m_room->setEditText(QString());
}
