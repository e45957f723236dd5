#pragma once

#include "payments/paymentstore.h"
#include "report/reporttemplate.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QWidget;

// The receipt's template file, read from the executable's folder unless the office keeps its own.
inline const QString receiptTemplateFileName = QStringLiteral("jfsj.apt");
// The list the receipt's template names.
inline const QString receiptDataset = QStringLiteral("MemTablePayments");

// The fields a receipt template may print.
QStringList receiptFields();

// The receipt's rows for the template's columns, in the order of the items.
QList<QStringList> receiptRows(const ReportTemplate &report, const QList<ReceiptItem> &items);

// The exact sum of the amounts.
QString receiptTotal(const QList<ReceiptItem> &items);

// Parses a receipt template; {total} anywhere in it stands for the sum of the items, {total_upper} for
// the sum in capital figures, {receipt_no} for the receipt's number.
ReportTemplateResult parseReceiptTemplate(QByteArray content, const QList<ReceiptItem> &items,
                                          const QString &number);

// Loads the template from the folder and, when it is sound, takes the receipt's number from issueNumber and
// shows the receipt of the items in a print preview; a missing or faulty template is named through info and
// takes no number.
void printReceipt(const QList<ReceiptItem> &items, const QString &templateFolder,
                  const std::function<QString()> &issueNumber, QWidget *parent);
