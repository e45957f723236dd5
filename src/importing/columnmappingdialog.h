#pragma once

#include "importing/importcolumns.h"

#include <QDialog>

class QComboBox;

// Lets the operator say which column of the sheet holds each field: one drop-down per field, listing the
// sheet's columns by letter and title, "（不导入）" for none.
class ColumnMappingDialog : public QDialog
{
    Q_OBJECT
public:
    ColumnMappingDialog(const QList<ImportField> &fields, const QStringList &titles,
                        const ColumnMapping &mapping, QWidget *parent = nullptr);

    ColumnMapping mapping() const;

private:
    void accept() override;

    QList<ImportField> m_fields;
    QList<QComboBox *> m_boxes;
};

// "A", "B", ... "AA": the spreadsheet's name of a column (0-based).
QString columnLetters(int column);
