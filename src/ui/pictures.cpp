#include "ui/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap svgPixmap(const QString &path, QSize size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(path);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon svgIcon(const QString &path)
{
    QIcon icon;
    for (const int side : {16, 20, 24, 32, 48, 64})
        icon.addPixmap(svgPixmap(path, QSize(side, side)));
    return icon;
}
