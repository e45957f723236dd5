#pragma once

#include <QString>

// The columns of the occupancy list, named once: occupancyListStatement selects them under these names
// and the occupancy page reads them by the same.
namespace OccupancyColumn {
inline const QString id = QStringLiteral("id");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString dangqianren = QStringLiteral("dangqianren");
inline const QString biaopeiren = QStringLiteral("biaopeiren");
inline const QString peop = QStringLiteral("peop");
// Beds less lodged.
inline const QString kcl = QStringLiteral("kcl");
} // namespace OccupancyColumn
