#pragma once

#include "callplace.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class TForm1;
class TestFolder;

// A logged-in main window with the 日常登记 tab shown and one of its ledgers opened.
struct LedgerWindow
{
    std::unique_ptr<TForm1> window;
    QWidget *page = nullptr;

    // A control of the ledger's page by its object name; a missing one ends the run, naming it.
    template <typename T> T *find(const char *name) const
    {
        T *widget = page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        if (!widget)
            qFatal("control %s not found on the ledger page", name);
        return widget;
    }
};

// Starts the window as the account, shows 日常登记 and picks the ledger named pageName
// ("inspectionsPage", "paymentsPage", ...). page stays null when the window did not start.
LedgerWindow openLedger(TestFolder &folder, const QString &pageName,
                        const QString &account = QStringLiteral("admin"),
                        const QString &password = QStringLiteral("secret"),
                        CallPlace where = CallPlace::current());

// The names of the file's tables (the engine's own left out), sorted; a table's columns in their order.
QStringList tableNamesOf(const QSqlDatabase &db);
QStringList columnNamesOf(const QSqlDatabase &db, const QString &table);

// Every row of the tables, as text (table|cell|cell...), in a fixed order: a table unchanged reads the same.
QStringList tableContents(const QSqlDatabase &db, const QStringList &tables);
