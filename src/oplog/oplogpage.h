#pragma once

#include "grid/listpage.h"

class DatePicker;
class QPushButton;

// The page "操作日志" of the settings page: the log of the days picked, newest first, in the DataGrid
// (filter row, sort, export). Only holders of 帐号管理 see it.
class OpLogPage : public ListPage
{
    Q_OBJECT
public:
    explicit OpLogPage(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Reads the rows of the picked days again.
    void reloadList() override;

    DatePicker *fromPicker() const { return m_from; }
    DatePicker *toPicker() const { return m_to; }

protected:
    QString listStatement() const override;

private:
    DatePicker *m_from = nullptr;
    DatePicker *m_to = nullptr;
    QPushButton *m_query = nullptr;
};
