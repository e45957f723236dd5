/*
 * Holds the fixed table of twelve equipment kinds, each with a column name, a caption and a grid
 * width, and derives the list of column names from it. Both lists are built once, on first call,
 * and then returned by reference.
 */
#include "core/equipment.h"

const QList<EquipmentKind> &equipmentKinds()
{
    static const QList<EquipmentKind> kinds = {
        {QStringLiteral("ds"), QStringLiteral("电视"), 50},
        {QStringLiteral("xyj"), QStringLiteral("洗衣机"), 62},
        {QStringLiteral("kt"), QStringLiteral("空调"), 50},
        {QStringLiteral("drc"), QStringLiteral("单人床"), 96},
        {QStringLiteral("src"), QStringLiteral("双人床"), 87},
        {QStringLiteral("zz"), QStringLiteral("桌子"), 50},
        {QStringLiteral("yz"), QStringLiteral("椅子"), 50},
        {QStringLiteral("td"), QStringLiteral("台灯"), 50},
        {QStringLiteral("yg"), QStringLiteral("衣柜"), 50},
        {QStringLiteral("dh"), QStringLiteral("电话"), 50},
        {QStringLiteral("scc"), QStringLiteral("双层床"), 83},
        {QStringLiteral("drh"), QStringLiteral("电热壶"), 80},
    };
    return kinds;
}

const QStringList &equipmentFields()
{
    // Derived from equipmentKinds, so the column names always follow the kinds' order; the lambda
    // runs only once.
    static const QStringList fields = [] {
        QStringList f;
        for (const EquipmentKind &kind : equipmentKinds())
            f << kind.field;
        return f;
    }();
    return fields;
}
