#pragma once

#include <QString>

// The columns of the late returns list, named once: lateReturnsListStatement selects them under these
// names and the late returns page reads them by the same.
namespace LateReturnColumn {
inline const QString id = QStringLiteral("id");
inline const QString ry_id = QStringLiteral("ry_id");
inline const QString xingming = QStringLiteral("xingming");
inline const QString sfz = QStringLiteral("sfz");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString wgsj = QStringLiteral("wgsj");
inline const QString yuanyin = QStringLiteral("yuanyin");
inline const QString czy = QStringLiteral("czy");
} // namespace LateReturnColumn

// The columns of the counts per resident beside it (lateReturnCountsStatement).
namespace LateReturnCountColumn {
inline const QString ry_id = QStringLiteral("ry_id");
inline const QString xingming = QStringLiteral("xingming");
inline const QString sfz = QStringLiteral("sfz");
// Late returns in the range, and the latest of them.
inline const QString cishu = QStringLiteral("cishu");
inline const QString zuihou = QStringLiteral("zuihou");
} // namespace LateReturnCountColumn
