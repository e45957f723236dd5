// A second program over a database file, for the tests that kill it or race it:
//   quorvel_faultchild write <name> <file>    runs one sample write (10,000 rooms for "batch")
//   quorvel_faultchild race-batch <file>      looks for the block, says so, waits for a line, saves it
//   quorvel_faultchild race-checkin <file>    says it is ready, waits for a line, checks one resident in
//   quorvel_faultchild startup <file>         opens the file as the program does at start, prints the outcome
//   quorvel_faultchild restore <copy> <file>  checks the copy and restores it over the file
#include "backup/backupcheckstore.h"
#include "backup/backupstore.h"
#include "core/errors.h"
#include "db/connection.h"
#include "db/databasefile.h"
#include "rooms/roomstore.h"
#include "samplewrites.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

void waitForGo()
{
    std::string line;
    std::getline(std::cin, line);
}

int runWrite(const QString &name, QSqlDatabase db)
{
    for (const SampleWrite &write : sampleWrites(100, 100))
        if (write.name == name) {
            write.run(db);
            return 0;
        }
    say(QStringLiteral("no write named ") + name);
    return 2;
}

int raceBatch(QSqlDatabase db)
{
    const RoomDetails details = sampleRoomDetails(QStringLiteral("9"));
    QList<RoomPlace> places = batchRooms({1, 20}, {1, 50});
    const QList<RoomPlace> existing = existingRooms(db, details.louhao, places);
    places.removeIf([&existing](const RoomPlace &place) { return existing.contains(place); });
    say(QStringLiteral("looked %1").arg(places.size()));
    waitForGo();
    say(QStringLiteral("created %1").arg(createRooms(db, details, places)));
    return 0;
}

int raceCheckin(QSqlDatabase db)
{
    say(QStringLiteral("ready"));
    waitForGo();
    // Both copies agree to every question, so only the duplicate rule can tell them apart.
    const ResidentResult result = saveResident(db, sampleResident(QStringLiteral("新住户")),
                                               QStringLiteral("admin"), {true, true, true});
    say(result.refusal != ResidentRefusal::None ? refusalMessage(result.refusal)
        : result.written()                      ? QStringLiteral("saved")
                                                : result.questionText);
    return 0;
}

int restore(const QString &copy, QSqlDatabase db)
{
    restoreBackup(db, checkBackup(copy), QStringLiteral("admin"));
    return 0;
}

int startup(QSqlDatabase db)
{
    const DatabaseFileState state = openDatabaseFile(db);
    say(QString::number(int(state.kind)));
    say(state.message);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        say(QStringLiteral("usage: quorvel_faultchild write <name> <file> | race-batch <file> | "
                           "race-checkin <file> | startup <file> | restore <copy> <file>"));
        return 2;
    }
    const QString mode = args.at(1);
    try {
        if (mode == QLatin1String("startup"))
            return startup(createConnection(args.at(2), QStringLiteral("child")));
        QSqlDatabase db = openDatabase(args.last(), QStringLiteral("child"));
        if (mode == QLatin1String("write") && args.size() == 4)
            return runWrite(args.at(2), db);
        if (mode == QLatin1String("restore") && args.size() == 4)
            return restore(args.at(2), db);
        if (mode == QLatin1String("race-batch"))
            return raceBatch(db);
        if (mode == QLatin1String("race-checkin"))
            return raceCheckin(db);
    } catch (const AppError &e) {
        say(e.text());
        return 1;
    }
    say(QStringLiteral("unknown mode ") + mode);
    return 2;
}
