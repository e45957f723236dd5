/*
 * Builds the menu a grid opens on a right click. The export entries appear only when the grid's
 * exporter has a title, then come the grid's own actions, then find, with a separator after each
 * group but the last. Each action made here gets an object name, and its trigger is connected with
 * the menu as context, so the connection ends when the menu is destroyed.
 */
#include "grid/gridcontextmenu.h"

#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "ui/errorreport.h"

#include <QMenu>

QMenu *gridContextMenu(DataGrid *grid, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("gridMenu"));
    auto add = [menu](const char *name, const QString &text, auto handler) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, reported(handler));
    };
    GridExporter *exporter = grid->exporter();
    if (!exporter->title().isEmpty()) {
        add("exportExcelAction", QStringLiteral("导出Excel"),
            [exporter] { exporter->exportFile(ExportFormat::Xlsx); });
        add("exportCsvAction", QStringLiteral("导出CSV"),
            [exporter] { exporter->exportFile(ExportFormat::Csv); });
        menu->addSeparator();
    }
    // The page's actions are added as they are rather than recreated, so the grid keeps them.
    if (!grid->actions().isEmpty()) {
        menu->addActions(grid->actions());
        menu->addSeparator();
    }
    add("findAction", QStringLiteral("查找..."), [grid] { grid->showFindDialog(); });
    return menu;
}
