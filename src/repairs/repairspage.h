#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"

class DatePicker;
class QComboBox;
class QLineEdit;
class QPushButton;
class RoomPicker;

// The page "报修管理": a request opened for a room (and one of its kinds of equipment), started and
// closed from the list, with the repair date and cost.
class RepairsPage : public ListPage
{
    Q_OBJECT
public:
    RepairsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    void addClick();
    void startClick();
    void closeClick();
    void deleteClick();
    // The form with the room chosen, ready for a request about it.
    void prefillRoom(const QString &louhao, const QString &louceng, const QString &fangjianhao);

signals:
    // A request was opened, changed or deleted.
    void repairsChanged();

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildInputPanel();
    // The current row's key; 0, after saying so, when no request is chosen.
    int chosenRepair();
    // Reloads the list with the request of that key current, and tells the dashboard.
    void afterChange(int id);
    // The equipment drop-down: the kinds the chosen room has.
    void refillEquipment();

    const LoginState &m_login;
    RoomPicker *m_picker = nullptr;
    QComboBox *m_equipment = nullptr;
    QLineEdit *m_reporter = nullptr;
    DatePicker *m_date = nullptr;
    QLineEdit *m_description = nullptr;
    DatePicker *m_fixDate = nullptr;
    QLineEdit *m_cost = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_delete = nullptr;
};
