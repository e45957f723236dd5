#pragma once

#include <QString>

// The columns of a resident row (ryxx) that the residents list reads, named once for the statements that
// give them and the page that shows them. The list selects the whole row, so these are the table's own
// names.
namespace ResidentColumn {
inline const QString id = QStringLiteral("id");
inline const QString xingming = QStringLiteral("xingming");
inline const QString sex = QStringLiteral("sex");
inline const QString moblie = QStringLiteral("moblie");
inline const QString bumen = QStringLiteral("bumen");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
// The identity number.
inline const QString chuanghao = QStringLiteral("chuanghao");
inline const QString ruzhushijian = QStringLiteral("ruzhushijian");
// The check-out date; the zero date while the resident is lodged.
inline const QString tfsj = QStringLiteral("tfsj");
inline const QString dengjiren = QStringLiteral("dengjiren");
} // namespace ResidentColumn
