#pragma once

#include <QFont>
#include <QStringList>

// 微软雅黑 where it is installed, else a CJK font that draws Simplified Chinese glyphs.
QFont yaheiFont(int pixelSize, bool bold = false);
QStringList yaheiFamilies();
