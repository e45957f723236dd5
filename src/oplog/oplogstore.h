#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// One row of the operation log: who changed what, with the record's key texts and a short summary.
// A password never goes into any field.
struct OperationEntry
{
    QString zhanghao; // the operator's account
    QString dongzuo; // the action: 入住, 修改, 删除, 批量添加房间, 水电录入, 账号变更, ...
    QString louhao = {};
    QString louceng = {};
    QString fangjianhao = {};
    QString xingming = {};
    QString neirong = {}; // "field before → after" pieces, or what was written
    QDateTime sj = {};    // the moment; now when left empty
};

// The log's table, added to a file at its first logged write.
QString operationLogTable();

// Writes one log row. Call it inside the caller's open Transaction, with the change, so a change
// that is rolled back leaves no row. Creates the table and its index on the time when the file lacks them.
void logChange(const QSqlDatabase &db, const OperationEntry &entry);

// A log row as stored, its values in the order of the table's columns after the key.
struct StoredLogRow
{
    QVariantList values; // sj, zhanghao, dongzuo, louhao, louceng, fangjianhao, xingming, neirong
};

// The time of the latest log row as stored; empty when the file holds no log or no row.
QString lastLogTime(const QSqlDatabase &db);

// The log rows stored later than the time (every row when it is empty), oldest first.
QList<StoredLogRow> logRowsAfter(const QSqlDatabase &db, const QString &time);

// Appends the rows as they were stored, each with a new key. Call it inside the caller's open
// Transaction. Creates the table when the file lacks it.
void appendLogRows(const QSqlDatabase &db, const QList<StoredLogRow> &rows);

// One changed field for a summary.
struct FieldChange
{
    QString label;
    QString before;
    QString after;
};

// "label before → after" for each field that changed, joined by "；"; empty when none changed.
QString changeSummary(const QList<FieldChange> &changes);

// Whether the file holds the log yet.
bool hasOperationLog(const QSqlDatabase &db);

// The log rows from :from up to :to (excluded), newest first; a file without the log lists none.
QString operationLogStatement(bool tableExists);
