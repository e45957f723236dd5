/*
 * Measures what the operation log adds to a check-in. Two files get the same rooms and residents.
 * One then has its log filled to 100,000 rows, and the other gets a trigger that discards every
 * log insert. Each of 41 rounds checks in a resident on each file in turn and then times logChange
 * alone. The three medians are printed, followed by the difference of the two check-in medians.
 */
#include "oplogbench.h"

#include "benchdata.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "oplog/oplogstore.h"
#include "residents/residentstore.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace {

constexpr int logRows = 100000;
// The count is odd, so median() picks the exact middle value, index 20.
constexpr int runs = 41;

void fillLog(const QSqlDatabase &db)
{
    Transaction transaction(db);
    logChange(db, {QStringLiteral("admin"), QStringLiteral("入住")});
    // The recursive CTE counts from 1 to logRows - 1 and inserts one row for each, stamped i
    // minutes before now. Together with logChange's row, that makes logRows.
    runChange(
        db,
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:rows) "
                       "insert into caozuorizhi(sj,zhanghao,dongzuo,louhao,louceng,fangjianhao,xingming,"
                       "neirong) select strftime('%Y-%m-%d %H:%M:%f', 'now', '-' || i || ' minutes'), "
                       "'admin','入住','2','1楼','101','住户' || i,'入住时间 2016-03-01' from n"),
        {{QStringLiteral("rows"), logRows - 1}});
    transaction.commit();
}

// The log's table and index are there, empty, and a trigger drops every row before it is stored: the
// check-in runs the same statements and writes no log row.
void swallowLog(const QSqlDatabase &db)
{
    Transaction transaction(db);
    logChange(db, {QStringLiteral("admin"), QStringLiteral("入住")});
    // The row logChange just wrote is deleted before the trigger exists, leaving the table empty.
    runChange(db, QStringLiteral("delete from caozuorizhi"));
    // raise(ignore) abandons each insert without an error, so the check-in's statement succeeds
    // and nothing is stored.
    runChange(db, QStringLiteral("create trigger caozuorizhi_swallow before insert on caozuorizhi "
                                 "begin select raise(ignore); end"));
    transaction.commit();
}

ResidentInput resident(const QSqlDatabase &db, int n)
{
    QSqlQuery room =
        runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao from fjset order by id limit 1"));
    room.next();
    ResidentInput input;
    input.xingming = QStringLiteral("新住户%1").arg(n);
    input.sex = QStringLiteral("男");
    input.chuanghao = QStringLiteral("B%1").arg(n);
    input.louhao = readText(room, QStringLiteral("louhao"));
    input.louceng = readText(room, QStringLiteral("louceng"));
    input.fangjianhao = readText(room, QStringLiteral("fangjianhao"));
    input.ruzhushijian = QDateTime(QDate(2016, 3, 1), QTime(0, 0));
    return input;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

double elapsedMs(const std::function<void()> &operation)
{
    QElapsedTimer timer;
    timer.start();
    operation();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

void runOpLogBenchmarks(QTextStream &out)
{
    out << "Operation log: median milliseconds of " << runs << " check-ins, taken in turn on two files of "
        << "500 rooms and 2,000 residents" << Qt::endl;
    BenchFile logged;
    BenchFile swallowed;
    for (BenchFile *file : {&logged, &swallowed})
        fill(file->db, 10, 50, 2, 2000, 200);
    fillLog(logged.db);
    swallowLog(swallowed.db);
    const ResidentConsent agreed{true, true};
    QList<double> withLog;
    QList<double> withoutLog;
    QList<double> logAlone;
    // The two check-ins alternate within a round, so drift over time touches both series alike.
    for (int i = 0; i < runs; ++i) {
        const ResidentInput a = resident(logged.db, i);
        withLog << elapsedMs([&] { saveResident(logged.db, a, QStringLiteral("admin"), agreed); });
        const ResidentInput b = resident(swallowed.db, i);
        withoutLog << elapsedMs([&] { saveResident(swallowed.db, b, QStringLiteral("admin"), agreed); });
        // This transaction is never committed, so the logged row is rolled back when it leaves
        // scope at the end of the round; only logChange is inside the clock.
        Transaction transaction(logged.db);
        logAlone << elapsedMs([&] {
            logChange(logged.db, {QStringLiteral("admin"), QStringLiteral("入住"), a.louhao, a.louceng,
                                  a.fangjianhao, a.xingming, QStringLiteral("入住时间 2016-03-01")});
        });
    }
    // Counted after the rounds, so the figure includes any rows the check-ins logged.
    const int rows = scalarInt(logged.db, QStringLiteral("select count(*) from caozuorizhi"));
    out << QStringLiteral("check-in, log of %1 rows").arg(rows).leftJustified(44) << median(withLog)
        << Qt::endl;
    out << QStringLiteral("check-in, log row dropped by a trigger").leftJustified(44) << median(withoutLog)
        << Qt::endl;
    out << QStringLiteral("log statements alone, in a transaction").leftJustified(44) << median(logAlone)
        << Qt::endl;
    out << QStringLiteral("difference of the check-ins").leftJustified(44)
        << median(withLog) - median(withoutLog) << Qt::endl
        << Qt::endl;
}
