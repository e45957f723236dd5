#pragma once

#include <QString>

class QApplication;

// "--check-start": lets a script see from outside that the program starts. The first dialog the program
// shows is closed as if cancelled, after its objectName and the database file are printed on standard
// output ("dialog: firstAccountDialog", "database: /path/quorvel.s3db"); start-up then ends as it does
// on a cancel.
bool startCheckRequested();
void closeFirstDialogAndReport(QApplication &app, const QString &databaseFile);
