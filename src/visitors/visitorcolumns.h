#pragma once

#include <QString>

// The columns of the visitors list, named once: visitorsListStatement selects them under these names and
// the visitors page reads them by the same.
namespace VisitorColumn {
inline const QString id = QStringLiteral("id");
inline const QString xingming = QStringLiteral("xingming");
inline const QString sfz = QStringLiteral("sfz");
inline const QString dianhua = QStringLiteral("dianhua");
inline const QString ry_id = QStringLiteral("ry_id");
inline const QString bfr = QStringLiteral("bfr");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString lfsj = QStringLiteral("lfsj");
// Empty while the visitor has not left.
inline const QString lksj = QStringLiteral("lksj");
inline const QString czy = QStringLiteral("czy");
} // namespace VisitorColumn
