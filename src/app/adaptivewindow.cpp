/*
 * Scales a QMainWindow designed for designScreenSize to the current screen. It lists the child
 * widgets, records every designed geometry, resizes the window, then places each control from its
 * recorded bounds. Controls held by a layout, a splitter or the main window's own slots keep the
 * geometry they are given, and only their fixed extents are scaled. The screen size can be
 * overridden through screenOverride, which every window shares.
 */
#include "app/adaptivewindow.h"

#include "app/screenscaling.h"
#include "core/errors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>

namespace {

// Invalid until a test sets it, which lets screenSize fall back to the primary screen.
QSize screenOverride;

// Widgets that place their own inner parts; those parts are not controls of the window.
bool placesOwnParts(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QTabBar *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QCalendarWidget *>(w) ||
           qobject_cast<const QMenuBar *>(w) || qobject_cast<const QAbstractButton *>(w);
}

// Qt names the inner parts it creates itself (a tab widget's tab bar and page stack) "qt_...".
bool isInnerPart(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// Walks depth-first, listing each widget before its children. Top-level windows are skipped, and
// "qt_" parts are left out but still searched. Widgets that place their own parts are listed
// without their insides.
void collect(QWidget *parent, QList<QWidget *> &designOrder)
{
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (!isInnerPart(w))
            designOrder.append(w);
        if (!placesOwnParts(w))
            collect(w, designOrder);
    }
}

bool layoutHolds(QLayout *layout, const QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

bool placedByLayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return false;
    if (const auto *window = qobject_cast<const QMainWindow *>(parent)) {
        if (w == window->centralWidget() || w == window->menuWidget() ||
            w == window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
            return true;
    }
    if (qobject_cast<const QSplitter *>(parent))
        return true;
    return parent->layout() && layoutHolds(parent->layout(), w);
}

// Only the toolkit's plain kinds follow the screen: a flat button with a picture and a frameless edit.
// The pages' framed inputs and buttons keep their designed fonts.
bool fontFollowsScreen(const QWidget *w)
{
    if (const auto *button = qobject_cast<const QPushButton *>(w))
        return button->isFlat() && !button->icon().isNull();
    if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        return !edit->hasFrame();
    return false;
}

void scaleFont(QWidget *w, double factor)
{
    QFont font = w->font();
    // A font set in pixels reports pointSizeF −1, so its pixel size is scaled instead. An
    // unchanged size skips setFont, and the widget keeps inheriting its parent's font.
    if (font.pointSizeF() > 0) {
        const int size = scaleFontSize(font.pointSizeF(), factor);
        if (size == font.pointSizeF())
            return;
        font.setPointSize(size);
    } else {
        const int size = scaleFontSize(font.pixelSize(), factor);
        if (size == font.pixelSize())
            return;
        font.setPixelSize(size);
    }
    w->setFont(font);
}

} // namespace

TfmForm::TfmForm(QWidget *parent) : QMainWindow(parent) {}

void TfmForm::setScreenSizeOverride(const QSize &size)
{
    screenOverride = size;
}

bool TfmForm::screenSizeOverridden()
{
    return screenOverride.isValid();
}

QSize TfmForm::screenSize()
{
    if (screenOverride.isValid())
        return screenOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : designScreenSize;
}

QList<QWidget *> TfmForm::collectControls()
{
    // A container comes before the controls inside it; the list is kept last to first, so walking it
    // backwards visits containers first.
    QList<QWidget *> designOrder;
    collect(this, designOrder);
    return QList<QWidget *>(designOrder.crbegin(), designOrder.crend());
}

void TfmForm::AdaptToScreen()
{
    try {
        const QSize screen = screenSize();
        // At the design size nothing is touched, and ScaleX and ScaleY keep their earlier values.
        if (screen == designScreenSize)
            return;
        const ScreenFactors factors = screenFactors(screen);
        ScaleY = factors.scaleY;
        ScaleX = factors.scaleX;

        const QList<QWidget *> controls = collectControls();
        for (QWidget *control : controls) {
            if (fontFollowsScreen(control))
                scaleFont(control, factors.font);
        }

        // Every geometry is recorded before the window is resized, because the resize lets layouts
        // move controls and placement must start from the designed bounds.
        DesignBounds.resize(controls.size() + 1);
        for (qsizetype i = 0; i < controls.size(); ++i)
            DesignBounds[i + 1] = controls[i]->geometry();
        DesignBounds[0] = geometry();

        const QRect window = scaleBounds(DesignBounds[0], ScaleX, ScaleY);
        // A fixed width or height would stop resize from reaching the scaled size, so it gets a
        // new fixed extent first.
        if (minimumWidth() == maximumWidth())
            setFixedWidth(window.width());
        if (minimumHeight() == maximumHeight())
            setFixedHeight(window.height());
        resize(window.size());
        // The window is moved only when its position was set explicitly; otherwise the window
        // manager keeps choosing it.
        if (testAttribute(Qt::WA_Moved))
            move(window.topLeft());

        // controls runs last to first, so walking it backwards places each container before the
        // controls inside it.
        for (qsizetype i = controls.size() - 1; i >= 0; --i)
            placeControl(controls[i], DesignBounds[i + 1]);
    } catch (const AppError &e) {
        throw AppError(QStringLiteral("进行屏幕分辨率自适应调整时出现错误") + e.text());
    } catch (const std::exception &e) {
        throw AppError(QStringLiteral("进行屏幕分辨率自适应调整时出现错误") +
                       QString::fromLocal8Bit(e.what()));
    }
}

void TfmForm::placeControl(QWidget *control, const QRect &designed)
{
    const bool fixedWidth = control->minimumWidth() == control->maximumWidth();
    const bool fixedHeight = control->minimumHeight() == control->maximumHeight();
    // Example: a header with a fixed height of 40 inside a layout gets
    // setFixedHeight(scaleExtent(40, ScaleY)) and takes its position from the layout, while a free
    // button gets its whole rectangle scaled.
    if (placedByLayout(control)) {
        // The layout gives the bounds; a fixed extent is a designed size and scales with the screen.
        if (fixedWidth)
            control->setFixedWidth(scaleExtent(control->minimumWidth(), ScaleX));
        if (fixedHeight)
            control->setFixedHeight(scaleExtent(control->minimumHeight(), ScaleY));
        return;
    }
    const QRect bounds = scaleBounds(designed, ScaleX, ScaleY);
    if (fixedWidth)
        control->setFixedWidth(bounds.width());
    if (fixedHeight)
        control->setFixedHeight(bounds.height());
    control->setGeometry(bounds);
}

void TfmForm::adaptAfterConstruction()
{
    // The factors go back to 1.0 on every call. An adapted window is not scaled again. Any failure
    // is swallowed and leaves Adapted false, so a later call tries again.
    ScaleX = 1.0;
    ScaleY = 1.0;
    if (Adapted)
        return;
    try {
        AdaptToScreen();
        Adapted = true;
    } catch (...) {
        Adapted = false;
    }
}
