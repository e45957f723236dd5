#pragma once

#include <QString>

// "--copy-to-postgresql": copies the office's database file into the empty database that the settings
// file names on a server, printing the rows of each table on both sides. Returns the exit status.
bool copyCommandRequested(int argc, char *argv[]);
int runCopyCommand(const QString &dataFolder);
