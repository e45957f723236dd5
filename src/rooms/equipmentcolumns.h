#pragma once

#include <QString>

// The room's columns of the equipment list, named once: equipmentListStatement selects them under these
// names beside one column per kind of equipment (equipmentFields), and the equipment page reads them by the
// same.
namespace EquipmentColumn {
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
} // namespace EquipmentColumn
