#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// 清理历史: personal data kept no longer than the office's rule. Residents checked out more than N years
// ago and visitors who came more than N years ago lose their personal data, or their rows, with the ledger
// rows that belong to the resident (住宿费 zhusufei, 晚归 wangui, visits to him in fangke). Nothing of a
// lodged resident is touched (db/lodging.*). N is a setting (shezhi qingli_nianxian), none by default.

enum class CleanupMode
{
    KeepSurname, // 张三 → 张某; identity numbers, phones and photos cleared
    RemoveName,  // the name cleared as well
    Delete,      // the rows deleted
};

// The stored number of years; 0 when none is set (nothing is ever cleaned then).
int retentionYears(const QSqlDatabase &db);
// Stores it (0 removes it) with a log row naming the account.
void setRetentionYears(const QSqlDatabase &db, int years, const QString &account);

// The rows a clean-up reaches: residents and visitors that still hold personal data (all of them when
// deleting), and the ledger rows of those residents.
struct CleanupCounts
{
    int residents = 0;
    int visitors = 0;
    int fees = 0;        // zhusufei
    int lateReturns = 0; // wangui
    int visits = 0;      // fangke rows of visits to those residents

    bool isEmpty() const { return residents + visitors + fees + lateReturns + visits == 0; }
};

// The day before which a check-out or a visit is cleaned: N years before today.
QDate cleanupCutoff(int years, const QDate &today);

// What a clean-up would reach now.
CleanupCounts cleanupPreview(const QSqlDatabase &db, int years, CleanupMode mode, const QDate &today);

// The name as an anonymised row keeps it: the surname alone as "张某", or nothing.
QString anonymisedName(const QString &name, CleanupMode mode);

// Cleans in one transaction, counting again inside it, and writes one log row naming the account, the
// rule and the counts (and the backup made before, when given). Returns the counts.
CleanupCounts cleanHistory(const QSqlDatabase &db, int years, CleanupMode mode, const QDate &today,
                           const QString &account, const QString &backupPath = {});
