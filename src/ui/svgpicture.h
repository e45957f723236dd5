#pragma once

#include <QSvgRenderer>
#include <QWidget>

// An SVG pictogram drawn at each paint into the widget's own pixels, so it stays sharp at every screen
// scale and on a move to a screen of another scale; it keeps its proportions and sits centred.
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    SvgPicture(const QString &path, QSize preferred, QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_preferred; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
    QSize m_preferred;
};
