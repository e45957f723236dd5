#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"

class DatePicker;
class GridPrint;
class MeterInputs;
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

    // 保存 a new reading, 删除 the selected ones.
    void saveClick();
    void deleteClick();
    // A double-click on the grid loads the reading into the form; 修改 stores the form over it.
    void onRowDoubleClicked();
    void modifyClick();
    // Reloads the list; the meter columns join the grid once the file has them.
    void reloadList() override;

signals:
    // A reading was added, corrected or deleted.
    void readingsChanged();

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildInputPanel();
    void refillBuildings();
    void roomChosen();
    // Checks and writes the form: a new reading, or over the reading correcting.
    void store(int correcting);
    void afterChange();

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
    GridPrint *m_print = nullptr;
    QPushButton *m_modify = nullptr;
    MeterInputs *m_meters = nullptr;
    int m_loadedId = 0;
    bool m_listHasMeters = false;
};
