#pragma once

#include <QString>

// The stamp of the layout on a server, kept in a one-row table (registered in db/registry.*; a file keeps
// its stamp in PRAGMA user_version).
QString serverVersionTable();
