#pragma once

#include <QString>

class QApplication;

// "SportsOrange.ssk"
QString skinFileName();

// Applies the skin file "SportsOrange.ssk" (a Qt style sheet) from the folder; a missing file leaves the
// default look and says nothing.
void loadSkin(QApplication &app, const QString &folder);

// Qt's own dialog texts in Chinese, and the program's fonts.
void loadChineseTranslations(QApplication &app);

// Hints appear 100 ms after the pointer rests, in red bold 16-pixel text.
void applyBalloonHints(QApplication &app);
