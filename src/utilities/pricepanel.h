#pragma once

#include <QGroupBox>
#include <QSqlDatabase>

class QLineEdit;

// The unit prices of water and electricity on the settings page, from which the readings page computes
// charges. An empty price computes nothing.
class PricePanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit PricePanel(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Shows the stored prices.
    void open();
    void savePricesClick();

private:
    QSqlDatabase m_db;
    QLineEdit *m_water;
    QLineEdit *m_electricity;
};
