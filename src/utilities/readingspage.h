/*
 * Declares the readings page: a list page with a side panel for one room's water and electricity
 * readings, their charges and a date. It holds a room picker and its three drop-downs, save and
 * delete buttons, and a print helper.
 */
#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"

class DatePicker;
class GridPrint;
class QComboBox;
class RoomPicker;
class QLineEdit;
class QPushButton;

// The page "水费电费信息": readings entered room by room in the side panel, listed with totals.
class ReadingsPage : public ListPage
{
    Q_OBJECT
public:
    ReadingsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    void RzBitBtn9Click();
    void RzBitBtn10Click();
    void RzComboBox2Change();
    void RzComboBox6Change();

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildInputPanel();
    void refillBuildings();

    // Held by reference, so the login state must outlive the page.
    const LoginState &m_login;
    // The picker and every widget pointer below start null until they are set.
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
    GridPrint *m_print = nullptr;
};
