#pragma once

#include <QString>

// The columns of a resident row (ryxx) that the residents list reads, named once for the statements that
// give them and the page that shows them.
namespace ResidentColumn {
inline const QString id = QStringLiteral("id");
inline const QString ruzhushijian = QStringLiteral("ruzhushijian");
// The check-out date; the zero date while the resident is lodged.
inline const QString tfsj = QStringLiteral("tfsj");
} // namespace ResidentColumn
