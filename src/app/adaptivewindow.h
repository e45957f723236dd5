#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QSize>

// A window laid out for a 1024 × 768 screen that stretches or shrinks itself to the screen it opens on.
//
// The screen size is the toolkit's, in device-independent pixels: Qt's high-DPI scaling turns them into
// the screen's pixels afterwards, so a 2560 × 1440 screen at 150 % is adapted to as 1707 × 960 and then
// drawn sharp at 1.5 device pixels per pixel. The two never scale the same thing twice.
//
// Controls placed by coordinates get scaled bounds. Controls placed by a layout get their geometry from
// the layout, so only their fixed extents are scaled (a header's fixed height grows with the screen);
// one without fixed extents fills what the layout gives it and is left alone. Fonts change only on a
// QPushButton carrying an icon and on a stand-alone QLineEdit.
class TfmForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmForm(QWidget *parent = nullptr);

    double ScaleX = 1.0;
    double ScaleY = 1.0;
    bool Adapted = false;
    // Element 0: the window's own bounds before adaptation; element i + 1: the i-th control's.
    QList<QRect> DesignBounds;

    // The screen size the adaptation uses; tests set it, the program leaves it to the primary screen.
    // An invalid size goes back to the primary screen.
    static void setScreenSizeOverride(const QSize &size);
    static bool screenSizeOverridden();
    static QSize screenSize();

    // Throws AppError "进行屏幕分辨率自适应调整时出现错误" followed by the cause.
    void AdaptToScreen();

protected:
    // Derived windows call this at the end of their constructor, once every control exists as designed.
    void adaptAfterConstruction();

    // Gives one control its adapted geometry from its designed bounds.
    virtual void placeControl(QWidget *control, const QRect &designed);

private:
    QList<QWidget *> collectControls();
};
