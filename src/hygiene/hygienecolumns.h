#pragma once

#include <QString>

// The columns of the inspections list, named once: inspectionsListStatement selects them under these
// names and the inspections page reads them by the same.
namespace InspectionColumn {
inline const QString id = QStringLiteral("id");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString jcrq = QStringLiteral("jcrq");
inline const QString fenshu = QStringLiteral("fenshu");
inline const QString beizhu = QStringLiteral("beizhu");
inline const QString czy = QStringLiteral("czy");
} // namespace InspectionColumn

// The columns of the averages beside it (inspectionAveragesStatement): a building's row, then its floors.
namespace InspectionAverageColumn {
inline const QString louhao = QStringLiteral("louhao");
// 全楼 on a building's row.
inline const QString louceng = QStringLiteral("louceng");
// Inspections counted, their average and lowest score.
inline const QString cs = QStringLiteral("cs");
inline const QString pjf = QStringLiteral("pjf");
inline const QString zdf = QStringLiteral("zdf");
} // namespace InspectionAverageColumn
