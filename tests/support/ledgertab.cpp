/*
 * Opens a ledger page as an operator does, with mouse clicks on the tab bars, first the main sheet
 * and then the ledger's tab, and reports a failure to QtTest at the caller's line.
 */
#include "ledgertab.h"

#include "app/mainwindow.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

bool clickTab(QTabWidget *tabs, QWidget *page)
{
    // The index is -1 for a null tab widget or a page that is not one of its tabs, and a hidden
    // tab cannot be clicked either.
    const int index = tabs ? tabs->indexOf(page) : -1;
    if (index < 0 || !tabs->isTabVisible(index))
        return false;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    // The click is judged by the resulting current index, so a click the widget ignored counts as
    // failed.
    return tabs->currentIndex() == index;
}

} // namespace

QWidget *openLedgerPage(TForm1 &window, const QString &pageName, CallPlace where)
{
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    auto *sheet = window.findChild<QWidget *>(QStringLiteral("TabSheet8"));
    auto *ledgers = sheet ? sheet->findChild<QTabWidget *>(QStringLiteral("ledgerTabs")) : nullptr;
    QWidget *page = ledgers ? ledgers->findChild<QWidget *>(pageName) : nullptr;
    if (!clickTab(pages, sheet) || !page) {
        QTest::qFail(qPrintable(QStringLiteral("the ledger page %1 cannot be opened").arg(pageName)),
                     where.file_name(), int(where.line()));
        return nullptr;
    }
    // A ledger that is already current is not clicked again.
    if (ledgers->currentWidget() != page && !clickTab(ledgers, page)) {
        QTest::qFail(qPrintable(QStringLiteral("the tab of %1 cannot be clicked").arg(pageName)),
                     where.file_name(), int(where.line()));
        return nullptr;
    }
    return page;
}
