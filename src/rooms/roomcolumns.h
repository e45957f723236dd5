#pragma once

#include <QString>

// The columns of the rooms list, named once: roomsListStatement selects them under these names and the
// rooms panel reads them by the same.
namespace RoomColumn {
inline const QString id = QStringLiteral("id");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString biaopei = QStringLiteral("biaopei");
// The room's water and electricity over all its readings.
inline const QString sf = QStringLiteral("sf");
inline const QString df = QStringLiteral("df");
} // namespace RoomColumn
