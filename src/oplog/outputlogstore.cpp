/*
 * Writes one log row for personal data leaving the program, in a transaction of its own, and
 * nothing for a read-only file.
 */
#include "oplog/outputlogstore.h"

#include "db/connection.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"

void logPersonalDataOutput(const QSqlDatabase &db, const PersonalDataOutput &output)
{
    if (isReadOnly(db))
        return;
    Transaction transaction(db);
    // E.g. 导出 of 人员信息, 12 rows, file a.xlsx, masked: "导出“人员信息”12行，文件：a.xlsx（身份证号、电话已遮挡）".
    logChange(
        db,
        {output.account,
         output.action,
         {},
         {},
         {},
         {},
         QStringLiteral("%1“%2”%3行，%4：%5%6")
             .arg(output.action, output.list)
             .arg(output.rows)
             .arg(output.action == QStringLiteral("导出") ? QStringLiteral("文件") : QStringLiteral("输出到"),
                  output.file, output.masked ? QStringLiteral("（身份证号、电话已遮挡）") : QString())});
    transaction.commit();
}
