#pragma once

#include <QString>

// Files and folders that hold the office's personal data (the data folder, backups, exports, PDFs) are
// made readable by their owner alone on Linux: a file 0600, a folder 0700, set before anything is written
// into them. Elsewhere (Windows) the folder's inherited access list decides; see docs/windows.md.

// Creates the file empty and owner-only; false when it exists already or cannot be created.
bool createOwnerOnlyFile(const QString &path);
// Makes the folder and its missing parents; each folder made here is owner-only. False when it fails.
bool makeOwnerOnlyFolder(const QString &path);
