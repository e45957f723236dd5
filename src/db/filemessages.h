#pragma once

#include <QString>

// What the operator is told about the database file itself; each names the file.

// A write refused because the file, or its folder, may not be written.
QString readOnlyRefusalText(const QString &filePath);

// Another program held the file longer than the connection waits.
QString fileInUseText(const QString &filePath);
