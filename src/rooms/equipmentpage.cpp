#include "rooms/equipmentpage.h"

EquipmentPage::EquipmentPage(const QSqlDatabase &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("equipmentPage"));
}

void EquipmentPage::open() {}

void EquipmentPage::reloadList() {}
