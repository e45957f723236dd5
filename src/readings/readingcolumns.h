#pragma once

#include <QString>

// The columns of the readings list, named once: readingsListStatement selects them under these names and
// the readings page reads them by the same.
namespace ReadingColumn {
inline const QString id = QStringLiteral("id");
inline const QString fj_id = QStringLiteral("fj_id");
inline const QString sfpcrq = QStringLiteral("sfpcrq");
inline const QString sf = QStringLiteral("sf");
inline const QString df = QStringLiteral("df");
inline const QString csbz = QStringLiteral("csbz");
inline const QString czy = QStringLiteral("czy");
// The meters' values: selected only when the file has the columns.
inline const QString sbds = QStringLiteral("sbds");
inline const QString dbds = QStringLiteral("dbds");
inline const QString shuifeijine = QStringLiteral("shuifeijine");
inline const QString dianfeijine = QStringLiteral("dianfeijine");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString louhao = QStringLiteral("louhao");
} // namespace ReadingColumn
