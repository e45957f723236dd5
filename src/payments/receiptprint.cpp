/*
 * Turns ReceiptItems into a printable report. parseReceiptTemplate fills the receipt's own
 * placeholders in the raw template bytes, then hands the text to parseReportTemplate with
 * receiptFields as the allowed fields. receiptRows lays each item onto the parsed template's
 * columns. printReceipt reads the template file and checks it with a dummy number, and only on
 * success calls issueNumber and opens the preview.
 */
#include "payments/receiptprint.h"

#include "payments/money.h"
#include "report/reportpreview.h"
#include "ui/info.h"

#include <QDir>
#include <QFile>

QStringList receiptFields()
{
    // This order must match the values list in receiptRows, which is looked up by index.
    return {QStringLiteral("lb"),          QStringLiteral("louhao"),   QStringLiteral("louceng"),
            QStringLiteral("fangjianhao"), QStringLiteral("xingming"), QStringLiteral("xiangmu"),
            QStringLiteral("jine"),        QStringLiteral("zt"),       QStringLiteral("jfrq"),
            QStringLiteral("czy")};
}

QList<QStringList> receiptRows(const ReportTemplate &report, const QList<ReceiptItem> &items)
{
    QList<QStringList> rows;
    for (const ReceiptItem &item : items) {
        const QStringList values = {
            item.lb,       item.louhao,
            item.louceng,  item.fangjianhao,
            item.xingming, item.xiangmu,
            item.jine,     item.paid ? QStringLiteral("已缴") : QStringLiteral("未缴"),
            item.jfrq,     item.czy};
        QStringList row;
        for (const ReportColumn &column : report.columns)
            row << values.value(receiptFields().indexOf(column.field.toLower()));
        rows << row;
    }
    return rows;
}

QString receiptTotal(const QList<ReceiptItem> &items)
{
    qint64 total = 0;
    for (const ReceiptItem &item : items)
        total += item.units;
    // Adds the exact units before formatting, so rounded texts are never summed.
    return moneyText(total);
}

ReportTemplateResult parseReceiptTemplate(QByteArray content, const QList<ReceiptItem> &items,
                                          const QString &number)
{
    // {total} and {total_upper} are the receipt's own placeholders: filled in before the template's own
    // are checked.
    qint64 total = 0;
    for (const ReceiptItem &item : items)
        total += item.units;
    // The bytes are replaced before parsing, so a placeholder may stand anywhere in the template,
    // even inside its own markup.
    content.replace("{total_upper}", capitalAmount(total).toUtf8());
    content.replace("{total}", receiptTotal(items).toUtf8());
    content.replace("{receipt_no}", number.toUtf8());
    return parseReportTemplate(content, receiptFields(), receiptDataset);
}

void printReceipt(const QList<ReceiptItem> &items, const QString &templateFolder,
                  const std::function<QString()> &issueNumber, QWidget *parent)
{
    // filePath joins the folder and the fixed file name. An empty folder gives a path relative to
    // the working directory.
    const QString path = QDir(templateFolder).filePath(receiptTemplateFileName);
    if (!QFile::exists(path)) {
        info(QStringLiteral("收据模板文件“%1”不存在！").arg(QDir::toNativeSeparators(path)), parent);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info(QStringLiteral("收据模板文件“%1”无法读取：%2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()),
             parent);
        return;
    }
    const QByteArray content = file.readAll();
    // Judged before a number is taken: a faulty template spends none. A number is only digits, so the
    // template parses the same with the real one.
    const ReportTemplateResult checked = parseReceiptTemplate(content, items, QStringLiteral("0"));
    if (!checked.ok) {
        info(reportTemplateMessage(receiptTemplateFileName, checked), parent);
        return;
    }
    const ReportTemplateResult loaded = parseReceiptTemplate(content, items, issueNumber());
    showReportPreview(loaded.report, receiptRows(loaded.report, items), parent);
}
