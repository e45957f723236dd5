/*
 * Times the residents page, the home page and the operation log page over years of records: for
 * each requested size a fresh file gets 10,000 rooms and a history of residents, of whom the last
 * 20,000 are still lodged. With a ResidentsPage shown over it, the code times opening, sorts,
 * filter keystrokes, footers and the front desk's check-in, correction, check-out, transfer and
 * delete, then the former one-QVariant-per-cell read and the home page's queries, each beside the
 * statement it replaced. Timings come from medianTiming as wall and processor milliseconds,
 * printed by row(). Finally a million-row operation log is written and the log page's opening is
 * timed.
 */
#include "historybench.h"

#include "accounts/loginstate.h"
#include "benchdata.h"
#include "core/naturalorder.h"
#include "dashboard/dashboardpage.h"
#include "dashboard/dashboardstore.h"
#include "db/enginerows.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "oplog/oplogpage.h"
#include "oplog/oplogstore.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "residents/residentspage.h"
#include "residents/residentstore.h"
#include "testsupport.h"
#include "timing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

// The residents with the highest keys, the last this many, have no check-out time; all before them
// have checked out.
constexpr int lodgedResidents = 20000;

// Ten years of an office: 10,000 rooms, the residents who left first (in key order, as they came), the
// 20,000 lodged last; twenty departments, check-ins spread over the years. The lodged have no sex on record,
// so that a check-in into any room asks no question.
void fillHistory(const QSqlDatabase &db, int residents)
{
    // The rooms come from fill with no residents; the recursive insert below adds the whole
    // history in one statement.
    fill(db, 100, 100, 0, 0, 0);
    Transaction transaction(db);
    // n yields i from 0 to residents - 1; resident i lands in room id 1 + (i * 7919) % 10000 and
    // comes in i * 3650 / count days after 2016-09-01. With count 100,000 and i = 3: room 3758,
    // check-in on 2016-09-01, and since 3 < out, sex 女 and a check-out 300 days later. For i at or
    // above out both sex and check-out stay null.
    runChange(db,
              QStringLiteral(
                  "with recursive n(i) as (select 0 union all select i+1 from n where i<:last) "
                  "insert into ryxx(fj_id,xingming,sex,old,moblie,bumen,louhao,louceng,fangjianhao,chuanghao,"
                  "ruzhushijian,dengjiren,tfsj) "
                  "select f.id, '住户' || i, case when i<:out then case when i%3=0 then '女' else '男' end "
                  "end, '99', "
                  "'138' || printf('%08d', i), '部门' || (i%20), f.louhao, f.louceng, f.fangjianhao, "
                  "'1101011990' || printf('%08d', i), "
                  "date('2016-09-01', '+' || (i*3650/:count) || ' days') || ' 00:00:00.000', '管理员', "
                  "case when i<:out then date('2016-09-01', '+' || (i*3650/:count+300) || ' days') "
                  "|| ' 00:00:00.000' end "
                  "from n join fjset f on f.id=1+(i*7919)%10000"),
              {{QStringLiteral("last"), residents - 1},
               {QStringLiteral("count"), residents},
               {QStringLiteral("out"), residents - lodgedResidents}});
    transaction.commit();
    // Occupancy is rebuilt once, after the commit, rather than once per inserted resident.
    rebuildOccupancy(db);
}

// Writes one entry through logChange, then rows - 1 more through a recursive insert, each stamped
// i * 5 minutes before now: i = 288 is one day back, and a million rows reach about ten years
// back.
void fillLog(const QSqlDatabase &db, int rows)
{
    Transaction transaction(db);
    logChange(db, {QStringLiteral("admin"), QStringLiteral("入住")});
    // One row every five minutes: a million rows are ten years of an office.
    runChange(
        db,
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<:rows) "
                       "insert into caozuorizhi(sj,zhanghao,dongzuo,louhao,louceng,fangjianhao,xingming,"
                       "neirong) select strftime('%Y-%m-%d %H:%M:%f', 'now', '-' || (i*5) || ' minutes'), "
                       "'admin','入住','2','1楼','101','住户' || i,'入住时间 2016-03-01' from n"),
        {{QStringLiteral("rows"), rows - 1}});
    transaction.commit();
}

// A number that passes its check character (GB 11643): a check-in asks nothing about it.
QString identityNumber(int serial)
{
    // Fourteen fixed digits and the serial modulo 1000, padded to three, make the seventeen
    // weighted digits; serials 1000 apart therefore give the same number.
    const QString body = QStringLiteral("11010119900101%1").arg(serial % 1000, 3, 10, QLatin1Char('0'));
    const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += body.at(i).digitValue() * weights[i];
    // For serial 0 the weighted sum is 104, 104 % 11 = 5, and the fifth character of the table
    // gives 110101199001010007.
    return body + QStringLiteral("10X98765432").at(sum % 11);
}

// Finds one of a page's widgets by its object name, the way the front-desk timing fills the page's
// editors.
template <typename T> T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(QString::fromLatin1(name));
}

// One result line: the label left-aligned in 44 characters, wall and processor milliseconds
// right-aligned to one decimal, then an optional note on the former way.
QString row(const QString &what, const Timing &t, const QString &former = QString())
{
    return QStringLiteral("  %1 %2 %3  %4\n")
        .arg(what, -44)
        .arg(t.wall, 9, 'f', 1)
        .arg(t.cpu, 9, 'f', 1)
        .arg(former);
}

void residentsPageAt(QTextStream &out, int residents)
{
    // Fewer runs above a million residents, where each run takes much longer.
    const int runs = residents > 1000000 ? 3 : 5;
    BenchFile file;
    fillHistory(file.db, residents);
    out << QStringLiteral(
               "%1 residents on record (%2 lodged), 10,000 rooms; median of %3 runs, ms wall and cpu\n")
               .arg(residents)
               .arg(lodgedResidents)
               .arg(runs);
    // Resident set size before the page exists, the baseline for the memory line.
    const double startMb = residentMegabytes();
    LoginState login;
    login.account = QStringLiteral("admin");
    login.del = 1;
    {
        ResidentsPage page(file.db, login);
        page.resize(1000, 650);
        page.show();
        DataGrid *grid = page.grid();
        // Open: the first rows read and the grid painted; the rest follows from the event loop.
        const auto openPage = [&] {
            page.open();
            grid->view()->viewport()->repaint();
        };
        // Spins the event loop until the list reports every row read, so the next timing starts
        // from a fully loaded list.
        const auto untilWhole = [&] {
            while (!page.list()->isWhole())
                QCoreApplication::processEvents();
        };
        // A single run, since only the first open is a first open.
        const Timing firstOpen = medianTiming(1, openPage);
        untilWhole();
        const double openMb = residentMegabytes();
        // Each open stops the slices the one before left.
        const Timing shown = medianTiming(runs, openPage);
        untilWhole();
        const Timing whole = medianTiming(runs, [&] {
            openPage();
            untilWhole();
        });
        out << row(QStringLiteral("open the residents page, first time"), firstOpen);
        out << row(QStringLiteral("open the residents page again"), shown);
        out << row(QStringLiteral("  ... and every row read (event loop)"), whole);
        out << QStringLiteral("  memory: %1 MB before the page, %2 MB with every row read (resident set); "
                              "the list's cells %3 MB\n")
                   .arg(startMb, 0, 'f', 0)
                   .arg(openMb, 0, 'f', 0)
                   .arg(double(page.list()->cellBytes()) / 1048576.0, 0, 'f', 0);

        const int floor = grid->columnOf(QStringLiteral("louceng"));
        const int room = grid->columnOf(QStringLiteral("fangjianhao"));
        const int name = grid->columnOf(QStringLiteral("xingming"));
        const int sex = grid->columnOf(QStringLiteral("sex"));
        bool flip = false;
        // flip alternates the order so every run reorders the rows; processEvents takes the
        // repaint into the timing.
        out << row(QStringLiteral("sort on one key (楼层)"), medianTiming(runs, [&] {
                       grid->setSortColumns({{floor, flip ? Qt::DescendingOrder : Qt::AscendingOrder}});
                       flip = !flip;
                       QCoreApplication::processEvents();
                   }));
        out << row(QStringLiteral("sort on two keys (楼层, 房号)"), medianTiming(runs, [&] {
                       grid->setSortColumns({{floor, flip ? Qt::DescendingOrder : Qt::AscendingOrder},
                                             {room, Qt::AscendingOrder}});
                       flip = !flip;
                       QCoreApplication::processEvents();
                   }));
        // Each run types the other of the two texts, so every keystroke changes the filter; stroke
        // is shared with the sex filter.
        QStringList keystrokes = {QStringLiteral("住户1"), QStringLiteral("住户12")};
        int stroke = 0;
        out << row(QStringLiteral("filter keystroke (姓名), sorted on two keys"), medianTiming(runs, [&] {
                       grid->setFilterText(name, keystrokes.at(stroke++ % 2));
                       QCoreApplication::processEvents();
                   }));
        out << row(QStringLiteral("filter keystroke, a second cell (性别)"), medianTiming(runs, [&] {
                       grid->setFilterText(sex, stroke++ % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                       QCoreApplication::processEvents();
                   }));
        // Both filters are still set here; they are cleared before the same timing over every row.
        out << row(QStringLiteral("footers over the filtered rows"),
                   medianTiming(runs, [&] { grid->recalcFooters(); }));
        grid->clearFilters();
        out << row(QStringLiteral("footers over every row"),
                   medianTiming(runs, [&] { grid->recalcFooters(); }));
        // The first sort on the names ranks every one by the Chinese collation; the ranks are kept for the
        // next. Beside it the former natural order (code points, numbers by value) of the same names.
        QStringList names;
        // A copy of the shown names, so the natural order can be timed on exactly the same
        // strings.
        for (int r = 0; r < page.list()->rowCount(); ++r)
            names << page.list()->text(r, QStringLiteral("xingming"));
        const Timing natural = medianTiming(1, [&] { sortedNaturally(names); });
        names.clear();
        // One run only: every later sort on the names reuses the ranks this one computes.
        out << row(QStringLiteral("first sort on 姓名 (every name ranked)"),
                   medianTiming(1,
                                [&] {
                                    grid->setSortColumns({{name, Qt::AscendingOrder}});
                                    QCoreApplication::processEvents();
                                }),
                   QStringLiteral("former %1 ms cpu (natural order of the names alone)")
                       .arg(natural.cpu, 0, 'f', 0));
        out << row(QStringLiteral("sort on 姓名 again, its ranks kept"), medianTiming(runs, [&] {
                       grid->setSortColumns({{name, flip ? Qt::DescendingOrder : Qt::AscendingOrder}});
                       flip = !flip;
                       QCoreApplication::processEvents();
                   }));
        // Unsorted again before the front-desk timings.
        grid->setSortColumns({});
        QCoreApplication::processEvents();

        // The front desk, as the walk benchmark drives it.
        const QString freeRoom = QStringLiteral(
            "select louceng||'|'||fangjianhao from sgxx where biaopeiren>dangqianren+1 limit 1");
        int serial = 0;
        // Fills the page's editors by object name as an operator would, with a new name and a
        // valid identity number each run, and presses save.
        out << row(QStringLiteral("check-in (保存)"), medianTiming(runs, [&] {
                       const QStringList place = scalar(file.db, freeRoom).toString().split(QLatin1Char('|'));
                       child<QLineEdit>(&page, "RzEdit3")->setText(QStringLiteral("新住户%1").arg(++serial));
                       child<QComboBox>(&page, "rzedit4")->setEditText(QStringLiteral("男"));
                       child<QPlainTextEdit>(&page, "rzedit7")->setPlainText(identityNumber(serial));
                       child<QComboBox>(&page, "RzComboBox1")->setEditText(QStringLiteral("2"));
                       child<QComboBox>(&page, "RzComboBox3")->setEditText(place.value(0));
                       child<QComboBox>(&page, "RzComboBox4")->setEditText(place.value(1));
                       page.saveClick();
                       QCoreApplication::processEvents();
                   }));
        out << row(QStringLiteral("correction (修改)"), medianTiming(runs, [&] {
                       // The last shown row is double-clicked into the editors, given a new phone
                       // number and saved as a correction.
                       grid->setCurrentShownRow(grid->shownRowCount() - 1);
                       page.onRowDoubleClicked();
                       child<QLineEdit>(&page, "RzEdit6")
                           ->setText(QStringLiteral("139%1").arg(++serial, 8, 10, QLatin1Char('0')));
                       page.modifyClick();
                       QCoreApplication::processEvents();
                   }));
        // The lodged resident with the highest key, read afresh before each write.
        const auto lodgedId = [&] {
            return scalar(file.db, QStringLiteral("select max(id) from ryxx where tfsj is null")).toInt();
        };
        // After the write, only that resident's row of the list is reread, and occupancyChanged is
        // emitted before events are processed, so the list update and everything listening to the
        // signal are timed too.
        const auto updateList = [&](int id) {
            page.list()->refreshRows(file.db, QStringLiteral("id"), {id}, residentRowStatement());
            emit page.occupancyChanged();
            QCoreApplication::processEvents();
        };
        const QDateTime today(QDate(2026, 12, 13), QTime(0, 0));
        out << row(QStringLiteral("check-out (退房), after the dialog"), medianTiming(runs, [&] {
                       const int id = lodgedId();
                       checkOutResidents(file.db, {id}, today, login.account);
                       updateList(id);
                   }));
        out << row(QStringLiteral("transfer (调房), after the dialog"), medianTiming(runs, [&] {
                       const int id = lodgedId();
                       const QStringList place = scalar(file.db, freeRoom).toString().split(QLatin1Char('|'));
                       transferResident(file.db, id, {QStringLiteral("2"), place.value(0), place.value(1)},
                                        login.account, {true, true, true});
                       updateList(id);
                   }));
        out << row(QStringLiteral("delete (删除), after the question"), medianTiming(runs, [&] {
                       const int id = lodgedId();
                       deleteResidents(file.db, {id}, login.account);
                       updateList(id);
                   }));
    }

    // The former list: one QVariant per cell, read by the same engine reader.
    const double beforeMb = residentMegabytes();
    double formerMb = 0;
    const Timing former = medianTiming(1, [&] {
        const EngineRows rows = readEngineRows(file.db, residentsListStatement());
        formerMb = residentMegabytes();
    });
    out << row(QStringLiteral("former list: a QVariant per cell, read only"), former,
               QStringLiteral("+%1 MB").arg(formerMb - beforeMb, 0, 'f', 0));

    // grab() renders the page into a pixmap, so drawing is timed as well as refreshing, without
    // the page being shown.
    DashboardPage home(file.db);
    home.resize(1360, 640);
    out << row(QStringLiteral("home page refreshed and drawn"), medianTiming(runs, [&] {
                   home.refresh();
                   home.grab();
               }));
    // Beside each look-up that indexes now answer, the former statement in the same run.
    const auto cpuOf = [](const Timing &t) {
        return QStringLiteral("former %1 ms cpu").arg(t.cpu, 0, 'f', 1);
    };
    // The group-by statement is timed in the same run, so both figures come from the same file and
    // machine state.
    out << row(QStringLiteral("departments look-up (index walk)"),
               medianTiming(runs, [&] { departments(file.db); }),
               cpuOf(medianTiming(
                   runs, [&] { lookupItems(file.db, QStringLiteral("ryxx"), QStringLiteral("bumen")); })) +
                   QStringLiteral(" (group by)"));
    // dashboardActivity works from the current date, while the one-pass statement counts a fixed
    // week, 2026-12-07 up to 2026-12-14, over both check-ins and check-outs.
    const QDate today = QDate::currentDate();
    const auto onePassCounts = [&] {
        // total() adds the true comparisons of every row in one scan of ryxx, counting both ranges
        // in a single pass.
        runSelect(file.db,
                  QStringLiteral("select total(ruzhushijian>=:w0 and ruzhushijian<:w1)+"
                                 "total(tfsj>=:w0 and tfsj<:w1) from ryxx"),
                  {{QStringLiteral("w0"), QStringLiteral("2026-12-07")},
                   {QStringLiteral("w1"), QStringLiteral("2026-12-14")}})
            .next();
    };
    out << row(QStringLiteral("home page's figures (two date ranges)"),
               medianTiming(runs, [&] { dashboardActivity(file.db, today); }),
               cpuOf(medianTiming(runs, onePassCounts)) + QStringLiteral(" (one pass over the residents)"));
    out << Qt::endl;
}

} // namespace

// Each size gets its own file, filled and dropped within residentsPageAt.
void runHistoryBenchmarks(QTextStream &out, const QList<int> &sizes)
{
    out << "The residents page over the history of residents on record\n"
           "  operation                                        ms wall   ms cpu\n";
    for (int residents : sizes)
        residentsPageAt(out, residents);

    BenchFile file;
    constexpr int logRows = 1000000;
    fillLog(file.db, logRows);
    OpLogPage page(file.db);
    page.resize(1000, 650);
    page.show();
    // The log page is shown before opening, so the timing includes its first paint, drained by
    // processEvents in each run.
    out << "Operation log page, " << logRows << " log rows (one every five minutes), last 30 days shown\n";
    out << row(QStringLiteral("open the operation log page"), medianTiming(5, [&] {
                   page.open();
                   QCoreApplication::processEvents();
               }));
    out << Qt::endl;
}
