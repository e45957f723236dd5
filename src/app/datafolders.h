#pragma once

#include <QString>

// Where the program keeps the office's files and where it reads the files it ships with.
struct DataFolders
{
    // The database, the backups folder "备份" and the office's own copies of templates and skin.
    QString data;
    // The templates and the skin as shipped.
    QString shipped;

    // The folder to read `fileName` from: the data folder when the office keeps its own copy there,
    // the shipped folder otherwise.
    QString folderToRead(const QString &fileName) const;
};

// Everything in one folder, as in a portable copy.
DataFolders portableFolders(const QString &folder);

// The shipped files of an installed program: "../share/quorvel" from the executable's folder.
QString installedShareFolder(const QString &executableFolder);

// The user's own data folder for the program (QStandardPaths::AppDataLocation).
QString userDataFolder();

// True when a file can be created in the folder; tried for real, since permission bits do not tell on
// every system.
bool isWritableFolder(const QString &folder);

// A writable executable folder that is not part of an installation (no "../share/quorvel" beside it) is
// a portable copy and keeps everything beside the executable. Otherwise the office's files go to
// `userData`, created when missing, and the shipped files are read from the share folder, or from the
// executable's folder when there is none (an installation that keeps everything in one folder).
DataFolders chooseDataFolders(const QString &executableFolder, const QString &userData);
// The same choice, told whether the executable's folder can be written.
DataFolders chooseDataFolders(const QString &executableFolder, const QString &userData,
                              bool executableFolderWritable);
