#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"
#include "rooms/roomdialog.h"

class QPushButton;

// The rooms panel of the settings page: every room with its beds and water and electricity totals, and
// the buttons that add, modify, delete rooms and wipe all dormitory data.
class RoomListPanel : public ListPage
{
    Q_OBJECT
public:
    RoomListPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Opens the room setup dialog; an edit fills it from the current row, the room of id.
    void fjsz(TForm3::Mode mode, int id);

    // 添加, 修改 (also a double-click), 删除 and 删除全部数据.
    void addClick();
    void modifyClick();
    void deleteClick();
    void deleteAllClick();
    void exportExcel();
    void exportCsv();
    // "导入": rooms from a spreadsheet.
    void openImport();

signals:
    void allDataDeleted();
    // A room was added, edited or deleted.
    void roomsChanged();

protected:
    QString listStatement() const override;

private:
    const LoginState &m_login;
};
