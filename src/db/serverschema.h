#pragma once

#include <QStringList>

// The tables of an office on a database server, each column with the type of what the program stores:
// dates stay the texts a file holds, ids are identities that keep the ids a copied file brings, amounts
// are real numbers as the file's engine keeps them. The tables a file gains at its first use (settings,
// meter columns, the operation log) are there from the start.
QStringList serverCreateStatements();

// The stamp of the layout on a server, kept in a one-row table.
QString serverVersionTable();
