#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"

#include <QDate>

class DataGrid;
class DatePicker;
class MemTable;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class RoomPicker;

// The page "卫生检查": a floor's rooms scored at once in the sheet on the left; the inspections of the
// days picked, their averages per building and floor, and the rooms below a score on the right.
class InspectionsPage : public ListPage
{
    Q_OBJECT
public:
    InspectionsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reads the inspections and their averages of the picked days again.
    void reloadList() override;

    // The floor's rooms with what was stored for the picked day.
    void fillSheet();
    // Another building, floor or day picked: scores typed and not saved are dropped only when the
    // operator says so; otherwise the sheet's floor and day are picked again.
    void sheetPlaceChanged();
    void saveSheet();
    void deleteClick();
    // Filters the list to the rooms scored below the typed score.
    void listBelowScore();

    DataGrid *averagesGrid() const { return m_averagesGrid; }

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildEntryPanel();
    QLayout *buildListBar();
    void showAverageScore();
    void restoreSheetPlace();

    const LoginState &m_login;
    RoomPicker *m_picker = nullptr;
    DatePicker *m_day = nullptr;
    QTableWidget *m_sheet = nullptr;
    QString m_sheetBuilding;
    QString m_sheetFloor;
    QDate m_sheetDay;
    bool m_sheetTyped = false;
    DatePicker *m_from = nullptr;
    DatePicker *m_to = nullptr;
    QLineEdit *m_below = nullptr;
    MemTable *m_averages = nullptr;
    DataGrid *m_averagesGrid = nullptr;
};
