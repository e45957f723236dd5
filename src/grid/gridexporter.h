#pragma once

#include <QObject>
#include <QString>

class DataGrid;

enum class ExportFormat
{
    Xlsx,
    Csv,
};

// "导出Excel" and "导出CSV" of a grid: asks where to write, proposing the page's title and today's date as
// the file name, then writes what the grid shows. An export expected to last longer than half a second
// shows its progress with a cancel button; a cancelled export leaves no file, a failed one says which
// file and why.
class GridExporter : public QObject
{
    Q_OBJECT
public:
    explicit GridExporter(DataGrid *grid);

    // The page's title names the sheet and starts the proposed file name; a grid without one offers no
    // export.
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }
    // How long an export must be expected to last before its progress shows, in milliseconds.
    void setMinimumDuration(int ms) { m_minimumDuration = ms; }

    QString proposedFileName(ExportFormat format) const;
    // Asks for the file, then writes it.
    void exportFile(ExportFormat format);
    // Writes what the grid shows to the path; true when the file was written.
    bool exportTo(const QString &path, ExportFormat format);

private:
    DataGrid *m_grid;
    QString m_title;
    QString m_folder; // where the last export went
    int m_minimumDuration = 500;
};
