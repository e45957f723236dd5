#pragma once

#include "core/personaldata.h"
#include "report/reporttemplate.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class DataGrid;
class MemTable;
class QAction;
class QWidget;

// The texts of the given rows of the list for the report's columns, in the given order: dates as
// yyyy-MM-dd, a zero date (no date) empty, other values as the list shows them; `masked` gives the
// fields printed masked (identity numbers, phones) and how.
// `progress` hears the rows done now and then and stops the work by answering false (the texts made so far
// come back).
QList<QStringList> reportRows(const ReportTemplate &report, const MemTable &table, const QList<int> &rows,
                              const std::function<PersonalKind(const QString &field)> &masked = {},
                              const std::function<bool(qsizetype done)> &progress = {});

// A list longer than this is printed only after a question (default 取消) naming its length: the preview
// makes every page before it shows one.
constexpr int longPrintRows = 5000;

// Prints the rows a grid shows, in the order it shows them, through the template file in the folder, in
// a print preview, with a progress dialog and 取消 while the pages are made. Nothing happens when the grid
// shows no row or the file is missing; a template that cannot be used is named with its faulty line
// through info. The template's fields and data set are those of the grid's list (its object name).
// Personal data prints as the grid masks it, and every print or PDF of a grid holding it goes to the
// grid's recorder.
void printShownRows(const DataGrid &grid, const QString &templateFolder, const QString &templateFileName,
                    QWidget *parent);

// "打印" of a list page: the template file's name and folder (the executable's unless set), and an
// action for a button or the grid's menu.
class GridPrint : public QObject
{
    Q_OBJECT
public:
    GridPrint(DataGrid *grid, const QString &templateFileName, QWidget *page);

    void setTemplateFolder(const QString &folder) { m_folder = folder; }
    const QString &templateFolder() const { return m_folder; }
    const QString &templateFileName() const { return m_fileName; }
    QAction *action() const { return m_action; }
    void print();

private:
    DataGrid *m_grid;
    QWidget *m_page;
    QString m_fileName;
    QString m_folder;
    QAction *m_action;
};
