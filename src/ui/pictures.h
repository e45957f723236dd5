#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictograms are SVG: drawn here at the size asked, sharp on every screen scale.
QPixmap svgPixmap(const QString &path, QSize size, qreal devicePixelRatio = 1.0);
QIcon svgIcon(const QString &path);
