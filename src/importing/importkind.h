#pragma once

#include "importing/importcolumns.h"
#include "importing/sheettable.h"

#include <QSqlDatabase>
#include <functional>

class QWidget;

// What the import dialog imports: its words, its fields, and the store's preview and import of a sheet.
struct ImportKind
{
    using Run =
        std::function<ImportOutcome(const SheetTable &, const ColumnMapping &, const ImportProgress &)>;

    QString title; // the dialog's caption
    QString noun;  // "人员", "房间"
    QString templateName;
    QList<ImportField> fields;
    Run preview;
    Run import;
    // For a list that names no rooms: places its rows by rules instead (分配床位); true when it lodged any.
    std::function<bool(const SheetTable &, QWidget *parent)> allocate;
};

// Residents, lodged with registrar as 登记人; a list without rooms goes to 分配床位, whose notice template is
// read from the folder (the shipped one when empty).
ImportKind residentImportKind(const QSqlDatabase &db, const QString &registrar,
                              const QString &noticeTemplateFolder = {});

// Rooms, each with its first reading dated today by the operator.
ImportKind roomImportKind(const QSqlDatabase &db, const QString &operatorName);
