/*
 * Times placing newcomers into free beds for lists of 1,000 and 10,000, against saving the same
 * residents one at a time. newcomers() generates the rows, and propose() reads the rooms, judges
 * the rows and allocates the ready ones. placesOf() turns that allocation into places, and
 * commitIntake writes them. runSize repeats this on three fresh files and keeps the median of each
 * timing, while the one-by-one figure comes from a sample on a separate file during the first run
 * only.
 */
#include "intakebench.h"

#include "benchdata.h"
#include "intake/allocation.h"
#include "intake/intakestore.h"
#include "residents/residentstore.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace {

// One at a time each check-in rebuilds its rooms' occupancy and commits: this many are timed and the
// figure scaled to the list.
constexpr int oneByOneSample = 300;

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Newcomers as a sheet gives them: both sexes in blocks of departments and classes, one in twenty naming a
// roommate who names them back.
QList<IntakeRow> newcomers(int count)
{
    QList<IntakeRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        IntakeRow row;
        row.line = i + 2;
        row.input.xingming = QStringLiteral("新生%1").arg(i);
        // Sex alternates in blocks of seven: indices 0–6 男, 7–13 女, 14–20 男.
        row.input.sex = (i / 7) % 2 ? QStringLiteral("女") : QStringLiteral("男");
        row.input.bumen = QStringLiteral("学院%1").arg(i % 24);
        row.input.chuanghao = QStringLiteral("3301012007%1").arg(i, 8, 10, QLatin1Char('0'));
        row.input.ruzhushijian = QDateTime(QDate(2026, 9, 1), QTime(0, 0));
        row.className = QStringLiteral("%1班").arg(i % 5);
        // Rows 0 and 14, 20 and 34, and so on name each other. Adding 14 moves exactly two blocks
        // of seven, so each pair shares a sex. A row whose partner would fall at or past count
        // names nobody.
        if (i % 20 == 0 && i + 14 < count)
            row.wishes = QStringLiteral("新生%1").arg(i + 14);
        if (i % 20 == 14)
            row.wishes = QStringLiteral("新生%1").arg(i - 14);
        rows << row;
    }
    return rows;
}

// ready holds indices into the original rows, and allocation was made over the ready rows alone,
// so placement i belongs to rows[ready[i]].
struct Proposal
{
    IntakeRooms rooms;
    QList<int> ready;
    Allocation allocation;
};

// As the dialog proposes: the rooms read, the rows judged, the placement made.
Proposal propose(const QSqlDatabase &db, const QList<IntakeRow> &rows)
{
    Proposal p;
    p.rooms = intakeRooms(db);
    const QList<ImportVerdict> verdicts = judgeIntake(db, rows);
    QList<IntakeRow> ready;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (verdicts.at(i).ready) {
            p.ready << int(i);
            ready << rows.at(i);
        }
    p.allocation = allocate(intakeResidents(ready), p.rooms.rooms, {});
    return p;
}

QList<IntakePlace> placesOf(const Proposal &p)
{
    QList<IntakePlace> places;
    for (qsizetype i = 0; i < p.ready.size(); ++i) {
        const Placement &placement = p.allocation.placements.at(i);
        // Unplaced residents are skipped, so places can be shorter than ready.
        if (!placement.placed())
            continue;
        const IntakeRoom &room = p.rooms.rooms.at(placement.room);
        places << IntakePlace{p.ready.at(i), room.building, room.floor, room.room, placement.bed};
    }
    return places;
}

void runSize(QTextStream &out, int count)
{
    const QList<IntakeRow> rows = newcomers(count);
    QList<double> proposeMs;
    QList<double> engineMs;
    QList<double> commitMs;
    double oneByOneMs = 0;
    int placed = 0;
    for (int run = 0; run < 3; ++run) {
        BenchFile file;
        fill(file.db, 100, 100, 0, 2000, 500);
        Proposal p;
        proposeMs << timedMs([&] { p = propose(file.db, rows); });
        // The engine is timed over every generated row, not only the ready ones, and its result is
        // discarded.
        engineMs << timedMs([&] { allocate(intakeResidents(rows), p.rooms.rooms, {}); });
        const QList<IntakePlace> places = placesOf(p);
        // Overwritten on each run, so the last run's count is the one printed.
        placed = int(places.size());
        IntakeCommit outcome;
        commitMs << timedMs([&] { outcome = commitIntake(file.db, rows, places, QStringLiteral("admin")); });
        if (!outcome.written())
            out << "  refused: " << outcome.refusal << Qt::endl;
        if (run == 0) {
            // The same residents checked in one by one at the desk, on a fresh file.
            BenchFile again;
            // This needs a second file, because the first one now holds the committed intake.
            fill(again.db, 100, 100, 0, 2000, 500);
            const int sample = std::min(oneByOneSample, int(places.size()));
            const double ms = timedMs([&] {
                for (int i = 0; i < sample; ++i) {
                    ResidentInput input = rows.at(places.at(i).row).input;
                    input.louhao = places.at(i).louhao;
                    input.louceng = places.at(i).louceng;
                    input.fangjianhao = places.at(i).fangjianhao;
                    saveResident(again.db, input, QStringLiteral("admin"));
                }
            });
            // For example, 300 saves in 1,500 ms with 900 places give 1,500 × 900 / 300 = 4,500
            // ms. With nothing placed, the figure stays 0.
            oneByOneMs = sample > 0 ? ms * places.size() / sample : 0;
        }
    }
    // Each list holds three values, so after sorting at(1) is the median.
    for (QList<double> *list : {&proposeMs, &engineMs, &commitMs})
        std::sort(list->begin(), list->end());
    const auto ms = [](double v) { return QString::number(v, 'f', 0).rightJustified(10); };
    // The ratio divides by at least 1 ms, so a commit faster than that cannot inflate it.
    out << QStringLiteral("%1 residents, %2 placed").arg(count).arg(placed).leftJustified(30)
        << ms(proposeMs.at(1)) << ms(engineMs.at(1)) << ms(commitMs.at(1)) << ms(oneByOneMs)
        << QString::number(oneByOneMs / std::max(1.0, commitMs.at(1)), 'f', 0).rightJustified(8) << "x"
        << Qt::endl;
}

} // namespace

void runIntakeBenchmarks(QTextStream &out)
{
    out << "\n分配床位 into 10,000 rooms (building 2, 1-6 beds, 2,000 lodged): median ms of 3 fresh files\n"
        << QStringLiteral("list").leftJustified(30) << "   propose"
        << "    engine"
        << "    commit"
        << "  one-by-one"
        << "   ratio" << Qt::endl;
    for (int count : {1000, 10000})
        runSize(out, count);
    out << "propose: rooms read, rows judged, placement made; engine: the placement alone; one-by-one: the "
           "same "
           "residents through saveResident, "
        << oneByOneSample << " timed and scaled" << Qt::endl;
}
