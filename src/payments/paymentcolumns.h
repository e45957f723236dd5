#pragma once

#include <QString>

// The columns of the payments list, named once: paymentsListStatement selects them under these names and
// the payments page reads them by the same.
namespace PaymentColumn {
// 水电费 or 住宿费, and the id of the reading or the fee: together the row's key.
inline const QString lb = QStringLiteral("lb");
inline const QString yid = QStringLiteral("yid");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString xingming = QStringLiteral("xingming");
inline const QString xiangmu = QStringLiteral("xiangmu");
inline const QString jine = QStringLiteral("jine");
inline const QString zt = QStringLiteral("zt");
inline const QString jfrq = QStringLiteral("jfrq");
inline const QString czy = QStringLiteral("czy");
} // namespace PaymentColumn

// The columns of the unpaid summary (unpaidListStatement), by room or by resident.
namespace UnpaidColumn {
// Only in the summary by resident.
inline const QString xingming = QStringLiteral("xingming");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
// How many unpaid items, and their sum.
inline const QString bs = QStringLiteral("bs");
inline const QString je = QStringLiteral("je");
} // namespace UnpaidColumn
