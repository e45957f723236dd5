#pragma once

#include <QString>

class QApplication;

// Applies the skin file "SportsOrange.ssk" (a Qt style sheet) from the folder; a missing file leaves the
// default look and says nothing.
void loadSkin(QApplication &app, const QString &folder);

// Qt's own dialog texts in Chinese, and the program's fonts.
void loadChineseTranslations(QApplication &app);
