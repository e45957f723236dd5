/*
 * Draws an SVG file scaled to fit the widget, keeping its own proportions and centred in the space
 * left over; an invalid file draws nothing.
 */
#include "ui/svgpicture.h"

#include <QPainter>

SvgPicture::SvgPicture(const QString &path, QSize preferred, QWidget *parent)
    : QWidget(parent), m_renderer(path), m_preferred(preferred)
{
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    if (!m_renderer.isValid())
        return;
    QSize drawn = m_renderer.defaultSize();
    // For example, a 100×50 picture in a 60×60 widget is drawn at 60×30, 15 pixels from the top.
    drawn.scale(size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer.render(
        &painter,
        QRectF(QPointF((width() - drawn.width()) / 2.0, (height() - drawn.height()) / 2.0), QSizeF(drawn)));
}
