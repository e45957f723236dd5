#pragma once

#include "importing/sheettable.h"
#include "intake/intakestore.h"

#include <QDialog>
#include <QSqlDatabase>

class DataGrid;
class GridPrint;
class MemTable;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// 分配床位: a term's newcomers (a sheet, or the residents entered without a room) placed into free beds by
// the chosen rules, shown row by row with the reason, changed by hand where the operator wants, then
// lodged at once after a backup; the placed list printed or exported as a notice.
class IntakeDialog : public QDialog
{
    Q_OBJECT
public:
    IntakeDialog(const QSqlDatabase &db, const QString &registrar, QWidget *parent = nullptr);

    // The sources: a file read by the import's readers (its columns matched by title, the mapping dialog
    // when a required one is missing), a sheet already read, or the residents entered without a room.
    bool openSheet(const QString &path);
    void takeSheet(const SheetTable &table);
    void useResidentsWithoutRoom();

    // Proposes again under the rules the widgets show.
    void propose();
    // The operator's 确定: a question, a backup, the commit; true when residents were lodged.
    bool commit();
    int lodgedCount() const { return m_lodged; }

    // The notice's print template and the folder it is read from (the office's copy or the shipped one).
    static QString noticeTemplateFileName() { return QStringLiteral("fpxx.apt"); }
    void setNoticeTemplateFolder(const QString &folder);

    // The notice of the placed residents, as XLSX.
    bool exportNotice(const QString &path);

signals:
    // Residents were lodged: the page reloads its lists.
    void committed();

private:
    void chooseFile();
    void editMapping();
    void sourceChanged();
    void readRows();
    void fillRuleLists();
    AllocationRules rulesShown() const;
    void showRules(const AllocationRules &rules);
    void showRows();
    void showFigures();
    void showRooms();
    void fillMoveFloors();
    void fillMoveRooms();
    void moveCurrent(bool unplace);
    void showNotice();
    int currentResident() const;

    QSqlDatabase m_db;
    QString m_registrar;
    SheetTable m_table;
    ColumnMapping m_mapping;
    bool m_fromSheet = false;
    QList<IntakeRow> m_rows;
    QList<ImportVerdict> m_verdicts;
    QList<int> m_ready; // indexes into m_rows of the rows the allocation takes
    QList<IntakeResident> m_residents;
    IntakeRooms m_rooms;
    Allocation m_allocation;
    int m_lodged = 0;

    QComboBox *m_source = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_mappingButton = nullptr;
    QListWidget *m_buildings = nullptr;
    QListWidget *m_floors = nullptr;
    QPlainTextEdit *m_heldBack = nullptr;
    QComboBox *m_fill = nullptr;
    QLabel *m_figures = nullptr;
    MemTable *m_table_ = nullptr;
    DataGrid *m_grid = nullptr;
    MemTable *m_roomTable = nullptr;
    DataGrid *m_roomGrid = nullptr;
    QComboBox *m_moveBuilding = nullptr;
    QComboBox *m_moveFloor = nullptr;
    QComboBox *m_moveRoom = nullptr;
    QPushButton *m_moveButton = nullptr;
    QPushButton *m_unplaceButton = nullptr;
    QPushButton *m_commitButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    GridPrint *m_print = nullptr;
};
