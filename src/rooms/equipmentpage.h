#pragma once

#include "grid/listpage.h"

// The equipment page: the twelve equipment counts of every room, with their totals.
class EquipmentPage : public ListPage
{
    Q_OBJECT
public:
    explicit EquipmentPage(const QSqlDatabase &db, QWidget *parent = nullptr);

protected:
    QString listStatement() const override;

private:
};
