#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"
#include "payments/paymentstore.h"

class DataGrid;
class DatePicker;
class MemTable;
class QComboBox;
class QLineEdit;
class RoomPicker;

// The page "缴费管理": every reading with money and every accommodation fee with its status, the payment
// date and the operator; fees entered per resident and term; what is unpaid added up per room or
// resident; a receipt of the paid rows chosen.
class PaymentsPage : public ListPage
{
    Q_OBJECT
public:
    PaymentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reads the payments and the unpaid list again.
    void reloadList() override;

    void addFeeClick();
    void markClick(bool paid);
    void deleteClick();
    void printClick();
    void reloadUnpaid();

    DataGrid *unpaidGrid() const { return m_unpaidGrid; }
    // Where the receipt's template is read from (the executable's folder unless set).
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    const QString &templateFolder() const { return m_templateFolder; }

protected:
    QString listStatement() const override;
    // A reading and a fee may share an id: the kind tells them apart.
    QStringList keyFields() const override;
    void opened() override;

private:
    QWidget *buildFeePanel();
    QWidget *buildStatusPanel();
    void refillResidents();
    QList<PaymentKey> chosenKeys() const;

    const LoginState &m_login;
    RoomPicker *m_picker = nullptr;
    QComboBox *m_resident = nullptr;
    QLineEdit *m_term = nullptr;
    QLineEdit *m_amount = nullptr;
    DatePicker *m_day = nullptr;
    QComboBox *m_grouping = nullptr;
    MemTable *m_unpaid = nullptr;
    DataGrid *m_unpaidGrid = nullptr;
    QString m_templateFolder;
};
