#pragma once

#include <QString>

// The columns of an account row (zhanghao) that the account panel's list and the login's choice of
// accounts read. accountsListStatement selects the whole row, so these are the table's own names.
namespace AccountColumn {
inline const QString id = QStringLiteral("id");
inline const QString zhanghao = QStringLiteral("zhanghao");
inline const QString mima = QStringLiteral("mima");
// The rights, 0 or 1: delete, manage accounts, see personal data.
inline const QString del = QStringLiteral("del");
inline const QString rygl = QStringLiteral("rygl");
inline const QString grxx = QStringLiteral("grxx");
} // namespace AccountColumn
