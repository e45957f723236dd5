#pragma once

#include "callplace.h"

#include <QString>
#include <QWidget>

class TForm1;

// Clicks the main window's "日常登记" tab, then the tab of the ledger page with that object name, as the
// operator does; returns the page, or nullptr (the test has failed, naming the caller's line).
QWidget *openLedgerPage(TForm1 &window, const QString &pageName, CallPlace where = CallPlace::current());

// A control of a page by its object name; the test fails naming the control when it is missing.
template <typename T> T *control(QWidget *page, const char *name)
{
    T *widget = page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!widget)
        qFatal("control %s not found on %s", name, page ? qPrintable(page->objectName()) : "no page");
    return widget;
}
