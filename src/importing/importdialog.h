#pragma once

#include "importing/csvreader.h"
#include "importing/importkind.h"

#include <QDialog>

class DataGrid;
class MemTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "导入": a list file read, its columns matched by title (the operator may fix the matching), every row
// previewed with its verdict in a data grid, then the ready rows imported at once; the rows left out can be
// saved as CSV to be corrected and imported again.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    ImportDialog(ImportKind kind, QWidget *parent = nullptr);

    // Reads the file (an .xlsx, else CSV in the chosen encoding), matches its titles and previews it; the
    // mapping dialog opens when a required field has no column. False when the file could not be read.
    bool openFile(const QString &path);
    // Previews again under another mapping.
    void setMapping(const ColumnMapping &mapping);
    const ColumnMapping &mapping() const { return m_mapping; }
    DataGrid *previewGrid() const { return m_grid; }
    int readyCount() const { return m_preview.ready; }

    // The buttons' work, without their file dialogs.
    bool exportTemplate(const QString &path);
    // Imports the ready rows after the operator's 确定; true when something was imported.
    bool importReady();
    bool saveRejected(const QString &path);
    // Whether the list names no room, so that 分配床位 is offered for it.
    bool offersAllocation() const;
    int importedCount() const { return m_imported.ready; }

signals:
    // Rows were written: the page reloads its list.
    void imported();

private:
    void chooseFile();
    void chooseTemplatePath();
    void editMapping();
    void encodingChanged();
    bool readFile();
    void preview();
    void showPreview();
    void offerRejected();
    void allocate();
    ImportProgress progressOf(class QProgressDialog &dialog);

    ImportKind m_kind;
    QString m_path;
    SheetTable m_table;
    ColumnMapping m_mapping;
    ImportOutcome m_preview;
    ImportOutcome m_imported;

    QLineEdit *m_pathEdit = nullptr;
    QComboBox *m_encoding = nullptr;
    QPushButton *m_mappingButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_allocateButton = nullptr;
    QLabel *m_summary = nullptr;
    MemTable *m_rows = nullptr;
    DataGrid *m_grid = nullptr;
};
