#pragma once

#include "importing/sheettable.h"

#include <QList>
#include <QString>
#include <QStringList>

// One field an import reads: its column in the database, the title the template writes and the other
// titles a sheet may use for it.
struct ImportField
{
    QString field;
    QString title;
    QStringList otherTitles;
    bool required = false;
};

// The fields of a residents list and of a rooms list, in template order.
const QList<ImportField> &residentImportFields();
const QList<ImportField> &roomImportFields();

// For each field, the sheet column that holds it (0-based), or -1 when none does.
using ColumnMapping = QList<int>;

// A sheet title compared as the operator means it: blanks anywhere, full-width blanks and a trailing
// colon or "(…)" note dropped, Latin letters in lower case.
QString titleKey(const QString &title);

// Matches the fields to the sheet's titles; each column goes to one field at most, the first it matches.
ColumnMapping matchColumns(const QList<ImportField> &fields, const QStringList &titles);

// The titles of required fields that the mapping leaves without a column.
QStringList missingRequired(const QList<ImportField> &fields, const ColumnMapping &mapping);

// The text of a field in a row under a mapping; empty when the field has no column or the row no cell there.
QString mappedCell(const ColumnMapping &mapping, int fieldIndex, const SheetRow &row);

// A cell's text as a verdict quotes it: a long one cut short with "…".
QString shownCell(const QString &text);
