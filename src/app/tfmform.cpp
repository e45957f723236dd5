/*
 * Supplies the screen size that adaptation uses, with a test override, and runs the adaptation
 * step once per window.
 */
#include "app/tfmform.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QSize screenOverride;
}

TfmForm::TfmForm(QWidget *parent) : QMainWindow(parent) {}

void TfmForm::setScreenSizeOverride(const QSize &size)
{
    screenOverride = size;
}

QSize TfmForm::screenSize()
{
    if (screenOverride.isValid())
        return screenOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, the design size is used.
    return screen ? screen->size() : QSize(1024, 768);
}

void TfmForm::AdaptToScreen() {}

void TfmForm::adaptAfterConstruction()
{
    ScaleX = 1.0;
    ScaleY = 1.0;
    // The scale factors are reset to 1 before the early return, even when the window is already
    // adapted.
    if (Adapted)
        return;
    try {
        AdaptToScreen();
        Adapted = true;
    } catch (...) {
        // A throw leaves Adapted false, so a later call tries again.
        Adapted = false;
    }
}
