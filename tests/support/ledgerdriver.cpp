/*
 * Helpers for ledger tests: openLedger starts a logged-in main window and switches it to one
 * ledger page, and the other three read a database back as sorted table names, ordered column
 * names and sorted row text. openLedger returns with what it has when a step fails: no window
 * leaves both members empty, and a missing tab control or ledger page returns before any tab is
 * switched.
 */
#include "ledgerdriver.h"

#include "app/mainwindow.h"
#include "db/sql.h"
#include "testsupport.h"

#include <QSqlRecord>
#include <QTabWidget>

LedgerWindow openLedger(TestFolder &folder, const QString &pageName, const QString &account,
                        const QString &password, CallPlace where)
{
    LedgerWindow ledger;
    ledger.window = startMainWindow(folder, account, password, where);
    if (!ledger.window)
        return ledger;
    auto *pages = ledger.window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    auto *tabs = ledger.window->findChild<QTabWidget *>(QStringLiteral("ledgerTabs"));
    // The page is looked up only under ledgerTabs, so a widget of the same name elsewhere in the
    // window is not picked.
    ledger.page = tabs ? tabs->findChild<QWidget *>(pageName) : nullptr;
    if (!pages || !ledger.page)
        return ledger;
    // As the operator does: the ledger's tab first, then the 日常登记 tab, which opens it.
    tabs->setCurrentWidget(ledger.page);
    pages->setCurrentWidget(ledger.window->findChild<QWidget *>(QStringLiteral("TabSheet8")));
    return ledger;
}

QStringList tableNamesOf(const QSqlDatabase &db)
{
    // The driver's own list, so that a file and a server answer alike; the engine's bookkeeping is left out.
    QStringList names = db.tables();
    // This removes SQLite's internal tables such as sqlite_sequence, along with any other table
    // whose name has that prefix.
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("sqlite")); });
    names.sort();
    return names;
}

QStringList columnNamesOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    // A table the driver does not know gives an empty record, and so an empty list.
    const QSqlRecord columns = db.record(table);
    for (int i = 0; i < columns.count(); ++i)
        names << columns.fieldName(i);
    return names;
}

QStringList tableContents(const QSqlDatabase &db, const QStringList &tables)
{
    QStringList rows;
    for (const QString &table : tables) {
        QStringList tableRows;
        // Each row is prefixed by its table and the rows are sorted within their table, so the
        // select's order does not matter, while the tables keep the caller's order. For example,
        // table a with rows (2,x) and (1,y) gives "a|1|y" then "a|2|x".
        QSqlQuery query = runSelect(db, QStringLiteral("select * from ") + table);
        while (query.next()) {
            QStringList cells{table};
            for (int i = 0; i < query.record().count(); ++i)
                cells << query.value(i).toString();
            tableRows << cells.join(u'|');
        }
        tableRows.sort();
        rows << tableRows;
    }
    return rows;
}
