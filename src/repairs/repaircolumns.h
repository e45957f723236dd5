#pragma once

#include <QString>

// The columns of the repairs list, named once: repairsListStatement selects them under these names and
// the repairs page reads them by the same.
namespace RepairColumn {
inline const QString id = QStringLiteral("id");
inline const QString fj_id = QStringLiteral("fj_id");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString shebei = QStringLiteral("shebei");
inline const QString baoxiuren = QStringLiteral("baoxiuren");
inline const QString bxrq = QStringLiteral("bxrq");
inline const QString neirong = QStringLiteral("neirong");
inline const QString zt = QStringLiteral("zt");
// An open request has neither a repair date nor a cost.
inline const QString wxrq = QStringLiteral("wxrq");
inline const QString feiyong = QStringLiteral("feiyong");
inline const QString czy = QStringLiteral("czy");
} // namespace RepairColumn
