#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Payments: whether each reading with money (shuidianfei) and each accommodation fee was paid, when and
// by whose hand. A reading's status lives in the table jiaofei keyed by the reading's id, so the readings
// keep their layout; the fees, entered per resident and term, live in zhusufei. Both tables are added at
// the first write that needs them.

// What a payment row is: a reading's water and electricity, or an accommodation fee.
enum class PaymentKind
{
    Reading,
    Fee,
};

// The texts the list shows for each kind.
QString paymentKindText(PaymentKind kind);
std::optional<PaymentKind> paymentKindOf(const QString &text);

struct PaymentKey
{
    PaymentKind kind = PaymentKind::Reading;
    int id = 0; // the reading's id, or the fee's
};

bool hasReadingPayments(const QSqlDatabase &db);
bool hasFees(const QSqlDatabase &db);

// Every reading with money and every fee: lb (kind), yid, louhao, louceng, fangjianhao, xingming,
// xiangmu (the reading's day or the fee's term), jine, zt (已缴/未缴), jfrq (day paid), czy.
QString paymentsListStatement(const QSqlDatabase &db);

// What is unpaid, added up per room (louhao, louceng, fangjianhao, bs, je) or per resident (xingming
// with the room; fees only, as a reading belongs to a room).
enum class UnpaidGrouping
{
    Room,
    Resident,
};
QString unpaidListStatement(const QSqlDatabase &db, UnpaidGrouping grouping);

// A resident lodged in a room, as the fee form offers him.
struct FeeResident
{
    int id = 0;
    QString xingming;
    QString chuanghao;
};

// The residents lodged in a room, by name (namesakes by bed).
QList<FeeResident> lodgedResidents(const QSqlDatabase &db, const QString &louhao, const QString &louceng,
                                   const QString &fangjianhao);

// An accommodation fee as typed.
struct FeeInput
{
    QString louhao;
    QString louceng;
    QString fangjianhao;
    QString xingming;
    QString xueqi; // the term, e.g. "2026年春季"
    QString jine;
    QString account;
    // The chosen resident (namesakes may share a room); 0: found by name, refused when not unique.
    int residentId = 0;
};

constexpr int termLimit = 20;

// Checks and stores a fee as unpaid, keyed by the resident's id. Returns the message that refuses it (nothing
// written), or an empty text.
QString addFee(const QSqlDatabase &db, const FeeInput &input);

// Sets the status of the rows, in one transaction: paid on the day, or unpaid (no day). Rows already in
// that status are left as they are. Returns how many rows changed.
int setPaid(const QSqlDatabase &db, const QList<PaymentKey> &keys, bool paid, const QDate &day,
            const QString &account);

// Deletes the fees, in one transaction; the log names the account.
void deleteFees(const QSqlDatabase &db, const QList<int> &ids, const QString &account);

// One line of a receipt: texts as printed, the amount exact.
struct ReceiptItem
{
    QString lb;
    QString louhao;
    QString louceng;
    QString fangjianhao;
    QString xingming;
    QString xiangmu;
    QString jine;
    qint64 units = 0; // jine in ten-thousandths of a yuan
    bool paid = false;
    QString jfrq;
    QString czy;
};

// The receipt's lines, in the order of the keys; a key no longer stored gives no line.
QList<ReceiptItem> receiptItems(const QSqlDatabase &db, const QList<PaymentKey> &keys);

// Issues the next receipt number for the items: the year and a sequence that starts again each year
// ("2026000042"), stored in shezhi and logged with the items' count and total in one transaction, so two
// desks never print the same number. A number is never given twice: a receipt closed unprinted leaves a
// gap that its log row explains.
QString issueReceiptNumber(const QSqlDatabase &db, const QList<ReceiptItem> &items, const QString &account,
                           QDate today);

// Inside the caller's transaction: removes the payment status of the reading, which goes with it.
void deleteReadingPayment(const QSqlDatabase &db, int readingId);
