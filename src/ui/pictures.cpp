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
    // Each size at the usual screen scales: the icon picks the pixmap of the ratio it is drawn at.
    QIcon icon;
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        for (const int side : {16, 20, 24, 32, 48, 64})
            icon.addPixmap(svgPixmap(path, QSize(side, side), ratio));
    return icon;
}
