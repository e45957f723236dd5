#pragma once

#include <QStringList>

class QWidget;

// What a window shows wrongly at its present size, one line per fault naming the controls by objectName
// (or class) and path: a caption wider or taller than its control (clipped), a control reaching outside its
// parent, two sibling controls overlapping. Only shown controls count; the inner parts of a control that
// places its own (a grid, a drop-down, a spin box) are its own affair.
QStringList layoutFaults(QWidget *window);
