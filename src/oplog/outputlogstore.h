#pragma once

#include <QSqlDatabase>
#include <QString>

// A list holding personal data that left the program: exported to a file or printed (on paper or as a
// PDF). One log row in its own transaction, naming the list, the rows and the file or printer, and whether
// identity numbers and phones went out masked. A read-only file logs nothing: it cannot be written.
struct PersonalDataOutput
{
    QString account; // the operator
    QString action;  // 导出 or 打印
    QString list;    // the list's name as the operator reads it (人员信息, 访客登记, ...)
    int rows = 0;
    QString file; // the file written, or the printer
    bool masked = false;
};

void logPersonalDataOutput(const QSqlDatabase &db, const PersonalDataOutput &output);
