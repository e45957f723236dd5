#pragma once

#include "accounts/loginstate.h"

#include <QGroupBox>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;

// The unit prices of water and electricity on the settings page, from which the readings page computes
// charges. An empty price computes nothing.
class PricePanel : public QGroupBox
{
    Q_OBJECT
public:
    // A save is logged under the logged-in account.
    PricePanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Shows the stored prices.
    void open();
    void savePricesClick();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
    QLineEdit *m_water;
    QLineEdit *m_electricity;
    QLabel *m_saved;
};
