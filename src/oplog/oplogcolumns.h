#pragma once

#include <QString>

// The columns of the operation log's list, named once: operationLogStatement selects them under these
// names and the log page reads them by the same.
namespace OperationLogColumn {
inline const QString id = QStringLiteral("id");
inline const QString sj = QStringLiteral("sj");
inline const QString zhanghao = QStringLiteral("zhanghao");
inline const QString dongzuo = QStringLiteral("dongzuo");
inline const QString louhao = QStringLiteral("louhao");
inline const QString louceng = QStringLiteral("louceng");
inline const QString fangjianhao = QStringLiteral("fangjianhao");
inline const QString xingming = QStringLiteral("xingming");
inline const QString neirong = QStringLiteral("neirong");
} // namespace OperationLogColumn
