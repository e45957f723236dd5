#pragma once

#include <QSize>
#include <QString>

// A screen of the offscreen platform: its size in the screen's own pixels and Qt's scale over it.
struct OffscreenScreen
{
    QSize pixels;
    int percent = 100;

    // "1920x1080@125"; "1366x768" is at 100 %. Invalid (empty pixels) when the text is not of that form.
    static OffscreenScreen parse(const QString &text);
    QString name() const;
    // The size the program works in: the pixels over the scale.
    QSize logicalSize() const;
};

// Makes the offscreen platform's one screen the one given and turns Qt's scaling to its percent. Call before
// the application object exists; the environment of the process carries it.
void useOffscreenScreen(const OffscreenScreen &screen);
