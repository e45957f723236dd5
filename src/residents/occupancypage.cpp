#include "residents/occupancypage.h"

OccupancyPage::OccupancyPage(const QSqlDatabase &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("occupancyPage"));
}

void OccupancyPage::open() {}

void OccupancyPage::reloadList() {}
