/*
 * Builds the two ImportKind values the import dialog runs: each sets its captions, its field list,
 * and preview and import closures that turn the sheet into store rows under the mapping and pass
 * them to the store. The closures capture the database and names by value, so the kind stays
 * usable after the call returns. The date is read at each run, so a dialog left open past midnight
 * uses the new day. Only the residents kind has an allocate function.
 */
#include "importing/importkind.h"

#include "importing/residentimportstore.h"
#include "importing/roomimportstore.h"
#include "intake/intakedialog.h"

#include <QDate>

ImportKind residentImportKind(const QSqlDatabase &db, const QString &registrar,
                              const QString &noticeTemplateFolder)
{
    ImportKind kind;
    kind.title = QStringLiteral("导入人员");
    kind.noun = QStringLiteral("人员");
    kind.templateName = QStringLiteral("人员导入模板");
    kind.fields = residentImportFields();
    // A preview runs without a registrar; only the import records who lodged the rows.
    kind.preview = [db](const SheetTable &table, const ColumnMapping &mapping,
                        const ImportProgress &progress) {
        // The rows are rebuilt from the table on every run; an empty check-in cell becomes today
        // at 00:00.
        return previewResidents(db, residentImportRows(table, mapping, QDate::currentDate()), progress);
    };
    kind.import = [db, registrar](const SheetTable &table, const ColumnMapping &mapping,
                                  const ImportProgress &progress) {
        return importResidents(db, residentImportRows(table, mapping, QDate::currentDate()), registrar,
                               progress);
    };
    // This hands the whole table to the intake dialog, not the mapping, and waits for it to close.
    // It returns true when at least one row was lodged, which makes the import dialog emit
    // imported.
    kind.allocate = [db, registrar, noticeTemplateFolder](const SheetTable &table, QWidget *parent) {
        IntakeDialog dialog(db, registrar, parent);
        dialog.setNoticeTemplateFolder(noticeTemplateFolder);
        dialog.takeSheet(table);
        dialog.exec();
        return dialog.lodgedCount() > 0;
    };
    return kind;
}

ImportKind roomImportKind(const QSqlDatabase &db, const QString &operatorName)
{
    ImportKind kind;
    kind.title = QStringLiteral("导入房间");
    kind.noun = QStringLiteral("房间");
    kind.templateName = QStringLiteral("房间导入模板");
    kind.fields = roomImportFields();
    kind.preview = [db, operatorName](const SheetTable &table, const ColumnMapping &mapping,
                                      const ImportProgress &progress) {
        // Each room row carries the operator's name and today's date from the moment this closure
        // runs.
        return previewRooms(db, roomImportRows(table, mapping, operatorName, QDate::currentDate()), progress);
    };
    kind.import = [db, operatorName](const SheetTable &table, const ColumnMapping &mapping,
                                     const ImportProgress &progress) {
        return importRooms(db, roomImportRows(table, mapping, operatorName, QDate::currentDate()), progress);
    };
    return kind;
}
