#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One kind of room equipment: its column in fangjianshebei, its caption and its grid width.
struct EquipmentKind
{
    QString field;
    QString caption;
    int width;
};

// The twelve kinds, in input, tab and column order. The schema, the room dialog, the equipment page and
// the room store all read this table.
const QList<EquipmentKind> &equipmentKinds();

// The twelve column names, in the same order.
const QStringList &equipmentFields();
