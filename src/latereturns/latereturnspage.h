#pragma once

#include "accounts/loginstate.h"
#include "db/sql.h"
#include "grid/listpage.h"

class DataGrid;
class DatePicker;
class MemTable;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class ResidentChooser;

// The page "晚归登记": a lodged resident's late return with its time and reason; the records of a period
// and, beside them, how many each resident has in that period.
class LateReturnsPage : public ListPage
{
    Q_OBJECT
public:
    LateReturnsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reads the records and the counts of the picked period again.
    void reloadList() override;

    void addClick();
    void deleteClick();

    DataGrid *countsGrid() const { return m_countsGrid; }

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildInputPanel();
    SqlParams period() const;

    const LoginState &m_login;
    ResidentChooser *m_resident = nullptr;
    DatePicker *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QLineEdit *m_reason = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    DatePicker *m_from = nullptr;
    DatePicker *m_to = nullptr;
    QPushButton *m_query = nullptr;
    MemTable *m_counts = nullptr;
    DataGrid *m_countsGrid = nullptr;
};
