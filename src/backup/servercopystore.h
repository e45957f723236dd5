#pragma once

#include "db/servercopy.h"

// Copies the office's file, its ledgers included, into an empty database on a server (see copyFileToServer).
QList<CopiedTable> copyOfficeToServer(const QSqlDatabase &file, const QSqlDatabase &server,
                                      const CopyProgressReport &progress = {});
