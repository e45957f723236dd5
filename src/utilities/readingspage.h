#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class DataGrid;
class DatePicker;
class MemTable;
class QComboBox;
class RoomPicker;
class QLineEdit;
class QPushButton;

// The page "水费电费信息": readings entered room by room in the side panel, listed with totals.
class ReadingsPage : public QWidget
{
    Q_OBJECT
public:
    ReadingsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The page's opening operation: reloads its list from the database.
    void open();

    // Reloads the page's list alone, first row current.
    void reloadList();

    void RzBitBtn9Click();
    void RzBitBtn10Click();
    void RzComboBox2Change();
    void RzComboBox6Change();

private:
    QWidget *buildInputPanel();
    void refillBuildings();

    QSqlDatabase m_db;
    const LoginState &m_login;
    RoomPicker *m_picker = nullptr;
    QComboBox *m_building = nullptr;
    QComboBox *m_floor = nullptr;
    QComboBox *m_room = nullptr;
    QLineEdit *m_water = nullptr;
    QLineEdit *m_electricity = nullptr;
    QLineEdit *m_waterCharge = nullptr;
    QLineEdit *m_electricityCharge = nullptr;
    DatePicker *m_date = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    MemTable *m_list = nullptr;
    DataGrid *m_grid = nullptr;
};
