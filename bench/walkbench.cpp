/*
 * Drives the residents page through front-desk actions on a large generated file. Each action is
 * timed against the same action followed by a full occupancy rebuild and a reload of both lists.
 * The residents page and an OccupancyPage share the file, and occupancyChanged is wired to
 * listChanged, so updates made through the page reach both. Inputs are filled by finding widgets
 * by object name before the page's own handlers are called. processEvents follows each action, so
 * queued updates are counted. Results collect as Line records and print as one table, followed by
 * the memory read before the page existed and after its list opened.
 */
#include "walkbench.h"

#include "accounts/loginstate.h"
#include "benchdata.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/frontdeskstore.h"
#include "residents/occupancy.h"
#include "residents/occupancypage.h"
#include "residents/residentspage.h"
#include "testsupport.h"
#include "timing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlRecord>

namespace {

constexpr int runs = 5;

// One table row: an action's timing and the timing of the way it is compared against.
struct Line
{
    QString what;
    Timing ours;
    Timing before;
};

// The ratio divides processor times, before over ours, with ours floored at 0.01 ms so a near-zero
// time cannot divide by zero, e.g. 50.0 against 2.0 prints 25.0.
void print(QTextStream &out, const QList<Line> &lines, const QString &beforeName)
{
    out << QStringLiteral("%1 %2 %3  %4 %5 %6\n")
               .arg(QStringLiteral("operation"), -36)
               .arg(QStringLiteral("ours ms"), 8)
               .arg(QStringLiteral("(cpu)"), 7)
               .arg(beforeName, 9)
               .arg(QStringLiteral("(cpu)"), 7)
               .arg(QStringLiteral("ratio"), 6);
    for (const Line &line : lines)
        out << QStringLiteral("%1 %2 %3  %4 %5 %6\n")
                   .arg(line.what, -36)
                   .arg(line.ours.wall, 8, 'f', 1)
                   .arg(line.ours.cpu, 7, 'f', 1)
                   .arg(line.before.wall, 9, 'f', 1)
                   .arg(line.before.cpu, 7, 'f', 1)
                   .arg(line.before.cpu / std::max(line.ours.cpu, 0.01), 6, 'f', 1);
    out.flush();
}

// findChild returns null when no child of that type and object name exists.
template <typename T> T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

void runWalkBenchmarks(QTextStream &out)
{
    BenchFile file;
    fill(file.db, 100, 100, 0, 20000, 80000);
    // The rebuild runs once before any timing, so the first measured action starts from rebuilt
    // counts.
    rebuildOccupancy(file.db);
    out << "Front desk through the residents page: 10,000 rooms, 100,000 residents (20,000 lodged); median "
           "of "
        << runs << " runs, milliseconds wall and processor" << Qt::endl;
    const double startMb = residentMegabytes();
    LoginState login;
    login.account = QStringLiteral("admin");
    login.del = 1;
    ResidentsPage page(file.db, login);
    OccupancyPage occupancy(file.db);
    // Connected before any action, so every emit of occupancyChanged, including the one in
    // updateList, reaches the occupancy page.
    QObject::connect(&page, &ResidentsPage::occupancyChanged, &occupancy, &OccupancyPage::listChanged);
    page.resize(1000, 650);
    page.show();
    QList<Line> lines;

    // Opening: the list read into memory and shown, beside Qt's own forward-only copy of the same rows. The
    // first time has no earlier read to size the list by; it is timed on its own.
    const auto openPage = [&] {
        page.open();
        QCoreApplication::processEvents();
    };
    const Timing firstOpen = medianTiming(1, openPage);
    const Timing open = medianTiming(runs, openPage);
    // The comparison copies every cell into a vector, using the same statement the page lists.
    const Timing copy = medianTiming(runs, [&] {
        QSqlQuery query = runSelect(file.db, residentsListStatement());
        const int columns = query.record().count();
        QVector<QVariant> cells;
        while (query.next())
            for (int c = 0; c < columns; ++c)
                cells.append(query.value(c));
    });
    lines << Line{QStringLiteral("first open of the page (100,000)"), firstOpen, copy};
    lines << Line{QStringLiteral("open the residents page (100,000)"), open, copy};
    const double openMb = residentMegabytes();

    // As before each action: the whole occupancy rebuilt, both lists read again.
    const auto asBefore = [&] {
        rebuildOccupancy(file.db);
        page.reloadList();
        occupancy.reloadList();
        QCoreApplication::processEvents();
    };
    const QString freeRoom =
        QStringLiteral("select louceng||'|'||fangjianhao from sgxx where biaopeiren>dangqianren+1 limit 1");
    int serial = 0;
    const auto checkIn = [&] {
        const QStringList place = scalar(file.db, freeRoom).toString().split(QLatin1Char('|'));
        // serial grows with every check-in and correction, keeping names and numbers distinct
        // across runs.
        child<QLineEdit>(&page, "RzEdit3")->setText(QStringLiteral("新住户%1").arg(++serial));
        child<QComboBox>(&page, "rzedit4")->setEditText(QStringLiteral("男"));
        child<QPlainTextEdit>(&page, "rzedit7")
            ->setPlainText(QStringLiteral("2201%1").arg(serial, 14, 10, QLatin1Char('0')));
        child<QComboBox>(&page, "RzComboBox1")->setEditText(QStringLiteral("2"));
        // place.value gives an empty string if freeRoom found no room.
        child<QComboBox>(&page, "RzComboBox3")->setEditText(place.value(0));
        child<QComboBox>(&page, "RzComboBox4")->setEditText(place.value(1));
        page.saveClick();
        QCoreApplication::processEvents();
    };
    // The before side checks in and then runs asBefore, so both sides pay for the same save.
    lines << Line{QStringLiteral("check-in (保存)"), medianTiming(runs, checkIn), medianTiming(runs, [&] {
                      checkIn();
                      asBefore();
                  })};
    const auto modify = [&] {
        // Picks the last shown row and opens it as a double click would, before the phone field is
        // changed.
        page.grid()->setCurrentShownRow(page.grid()->shownRowCount() - 1);
        page.onRowDoubleClicked();
        child<QLineEdit>(&page, "RzEdit6")
            ->setText(QStringLiteral("139%1").arg(++serial, 8, 10, QLatin1Char('0')));
        page.modifyClick();
        QCoreApplication::processEvents();
    };
    lines << Line{QStringLiteral("correction (修改)"), medianTiming(runs, modify), medianTiming(runs, [&] {
                      modify();
                      asBefore();
                  })};
    // The actions behind a dialog: the store's write and the page's update of its list, as the page runs
    // them once the dialog is answered.
    const auto lodgedId = [&] {
        // Read afresh inside every run, so each run acts on whichever resident holds the highest
        // such id at that moment.
        return scalar(file.db, QStringLiteral("select max(id) from ryxx where tfsj is null")).toInt();
    };
    const auto updateList = [&](const QList<int> &ids) {
        // Only the touched ids are read again into the in-memory list with the single-row
        // statement, rather than reloading all 100,000 rows.
        page.list()->refreshRows(file.db, QStringLiteral("id"), QList<qint64>(ids.begin(), ids.end()),
                                 residentRowStatement());
        // Through the connection made above, this also updates the occupancy page.
        emit page.occupancyChanged();
        QCoreApplication::processEvents();
    };
    const QDateTime today(QDate(2026, 12, 13), QTime(0, 0));
    const auto checkOut = [&] {
        const int id = lodgedId();
        checkOutResidents(file.db, {id}, today, login.account);
        updateList({id});
    };
    lines << Line{QStringLiteral("check-out (退房), after the dialog"), medianTiming(runs, checkOut),
                  medianTiming(runs, [&] {
                      checkOutResidents(file.db, {lodgedId()}, today, login.account);
                      asBefore();
                  })};
    const auto transfer = [&] {
        const int id = lodgedId();
        const QStringList place = scalar(file.db, freeRoom).toString().split(QLatin1Char('|'));
        transferResident(file.db, id, {QStringLiteral("2"), place.value(0), place.value(1)}, login.account,
                         {true, true, true});
        updateList({id});
    };
    lines << Line{QStringLiteral("transfer (调房), after the dialog"), medianTiming(runs, transfer),
                  medianTiming(runs, [&] {
                      const QStringList place = scalar(file.db, freeRoom).toString().split(QLatin1Char('|'));
                      transferResident(file.db, lodgedId(),
                                       {QStringLiteral("2"), place.value(0), place.value(1)}, login.account,
                                       {true, true, true});
                      asBefore();
                  })};
    const auto remove = [&] {
        const int id = lodgedId();
        deleteResidents(file.db, {id}, login.account);
        updateList({id});
    };
    lines << Line{QStringLiteral("delete (删除), after the question"), medianTiming(runs, remove),
                  medianTiming(runs, [&] {
                      deleteResidents(file.db, {lodgedId()}, login.account);
                      asBefore();
                  })};
    // The before column shows the action plus asBefore, timed the same way.
    print(out, lines, QStringLiteral("before"));
    // Both figures are whole megabytes of the process's resident set, read before the page was
    // built and after the first open.
    out << QStringLiteral("memory: %1 MB before the page, %2 MB with the 100,000-resident list open "
                          "(resident set of the process)")
               .arg(startMb, 0, 'f', 0)
               .arg(openMb, 0, 'f', 0)
        << Qt::endl
        << Qt::endl;
}
