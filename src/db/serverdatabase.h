#pragma once

#include "db/databasefile.h"

// Connects to the office's server and sets up an empty database with the tables and indexes. A database
// that holds some of the tables, or one written by a newer program, is refused and left as it is.
// Never throws.
DatabaseFileState openServerDatabase(QSqlDatabase &db);

// "host:port/database" of a server connection.
QString serverName(const QSqlDatabase &db);
