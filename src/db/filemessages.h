#pragma once

#include <QString>

// What the operator is told about the database file itself; each names the file.

// A write refused because the file, or its folder, may not be written.
QString readOnlyRefusalText(const QString &filePath);

// Another operator's change held the server's database longer than a connection waits.
QString serverBusyText();

// The file was replaced under the connection (another copy of the program restored a backup).
QString replacedFileText();

// Another program held the file longer than the connection waits.
QString fileInUseText(const QString &filePath);
