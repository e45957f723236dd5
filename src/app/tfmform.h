#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QSize>

// A window laid out for a 1024 × 768 screen that stretches or shrinks itself to the screen it opens on.
class TfmForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmForm(QWidget *parent = nullptr);

    double ScaleX = 1.0;
    double ScaleY = 1.0;
    bool Adapted = false;
    QList<QRect> DesignBounds;

    // The screen size the adaptation uses; tests set it, the program leaves it to the primary screen.
    static void setScreenSizeOverride(const QSize &size);
    static QSize screenSize();

    void AdaptToScreen();

protected:
    // Derived windows call this at the end of their constructor, once every control exists as designed.
    void adaptAfterConstruction();
};
