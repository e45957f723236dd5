/*
 * Builds a dialog that shows one resident and the room they live in now, and lets the operator
 * choose a new building, floor and room from a RoomPicker that lists rooms only and shows their
 * free beds. The OK button passes target() to the apply callback given to the constructor. The
 * dialog accepts only when that callback returns true; otherwise it stays open with the same
 * choice. Cancel rejects. After the layout is built, the picker's buildings are filled and then
 * the current building and floor are selected, in that order.
 */
#include "residents/transferdialog.h"

#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Selects the entry whose EditRole data equals text. When nothing matches, the box keeps its
// current selection, so a building or floor that is no longer listed leaves the picker unchanged.
void pick(QComboBox *box, const QString &text)
{
    const int index = box->findData(text, Qt::EditRole);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

TransferDialog::TransferDialog(const QSqlDatabase &db, const QString &resident, const LodgingPlace &current,
                               std::function<bool(const LodgingPlace &)> apply, QWidget *parent)
    : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("transferDialog"));
    setWindowTitle(QStringLiteral("调房"));
    setFont(yaheiFont(12));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *who = new QLabel(resident, this);
    who->setObjectName(QStringLiteral("transferResident"));
    auto *from = new QLabel(
        QStringLiteral("%1 %2 %3").arg(current.louhao, current.louceng, current.fangjianhao), this);
    from->setObjectName(QStringLiteral("transferFrom"));
    // The three object names are passed through to the picker's building, floor and room boxes, in
    // that order.
    m_picker = new RoomPicker(db, RoomPicker::Mode::ListOnly, this, QStringLiteral("transferBuilding"),
                              QStringLiteral("transferFloor"), QStringLiteral("transferRoom"));
    m_picker->setShowsFreeBeds(true);
    form->addRow(QStringLiteral("人员"), who);
    form->addRow(QStringLiteral("现住"), from);
    form->addRow(QStringLiteral("楼号"), m_picker->buildingBox());
    form->addRow(QStringLiteral("楼层"), m_picker->floorBox());
    form->addRow(QStringLiteral("房间"), m_picker->roomBox());
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("transferOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // reported() wraps the handler. A false result from m_apply leaves the dialog open, so the
    // target can be changed and tried again.
    connect(ok, &QPushButton::clicked, this, reported([this] {
                if (m_apply(target()))
                    accept();
            }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(300);

    // The resident's own building and floor are shown first: most moves stay on the floor.
    m_picker->refillBuildings();
    pick(m_picker->buildingBox(), current.louhao);
    pick(m_picker->floorBox(), current.louceng);
}

LodgingPlace TransferDialog::target() const
{
    // Reads the picker's selection at the moment it is called, so it always reflects what the
    // three boxes show when OK is clicked.
    return {m_picker->building(), m_picker->floor(), m_picker->room()};
}
