/*
 * Fills a test database with rooms through addRoom and residents inserted into ryxx, all drawn
 * from a generator seeded with seed, so one seed always gives the same data; every write happens
 * in one transaction committed at the end. Each value comes from pick in a fixed order, so adding
 * or reordering a call changes every later row for the same seed.
 */
#include "generatedoccupancy.h"

#include "db/transaction.h"
#include "seed.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

namespace {

// A null QString binds as SQL null and an empty non-null one as empty text, so the data holds both
// kinds of missing text.
QVariant textOrNull(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

} // namespace

void fillGenerated(const QSqlDatabase &db, quint32 seed, int roomCount, int residentCount, Blanks blanks)
{
    const bool withBlanks = blanks == Blanks::Mixed;
    QRandomGenerator random(seed);
    auto pick = [&random](int n) { return int(random.bounded(n)); };
    Transaction transaction(db);
    const QStringList buildings = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"),
                                   withBlanks ? QStringLiteral(" 1") : QStringLiteral("11"),
                                   QStringLiteral("东区")};
    struct Room
    {
        int id;
        QString louhao, louceng, fangjianhao;
    };
    QList<Room> rooms;
    for (int i = 0; i < roomCount; ++i) {
        Room room;
        room.louhao = buildings.at(pick(buildings.size()));
        const int floor = 1 + pick(6);
        room.louceng = QStringLiteral("%1楼").arg(floor);
        // The room number is the floor followed by a two-digit number from 01 to 12: floor 3 and a
        // draw of 6 give 307.
        room.fangjianhao = QStringLiteral("%1%2").arg(floor).arg(1 + pick(12), 2, 10, QLatin1Char('0'));
        // Beds 0 to 4 are stored as given; a draw of 5 stores no bed count.
        const int beds = pick(6);
        room.id =
            addRoom(db, room.louhao, room.louceng, room.fangjianhao, beds == 5 ? QVariant() : QVariant(beds));
        rooms.append(room);
    }
    for (int i = 0; i < residentCount; ++i) {
        QString louhao, louceng, fangjianhao;
        QVariant fjId;
        // Of 100 draws, 0–79 take a room with its key, 80–84 take a room's texts without the key,
        // 85–94 take building 9 with keys from 100000, and the rest take texts without any key.
        // With no rooms, the first two cases fall through to building 9.
        const int kind = pick(100);
        if (kind < 85 && !rooms.isEmpty()) {
            const Room &room = rooms.at(pick(int(rooms.size())));
            louhao = room.louhao;
            louceng = room.louceng;
            fangjianhao = room.fangjianhao;
            fjId = kind < 80 ? QVariant(room.id) : QVariant();
            if (withBlanks && pick(10) == 0)
                fangjianhao = QLatin1Char(' ') + fangjianhao + QLatin1Char(' ');
        } else if (kind < 95) {
            louhao = QStringLiteral("9");
            louceng = QStringLiteral("1楼");
            fangjianhao = QStringLiteral("10%1").arg(pick(3));
            fjId = 100000 + pick(3);
        } else {
            louhao = pick(2) || !withBlanks ? QString() : QStringLiteral(" ");
            louceng = QStringLiteral("2楼");
            fangjianhao = QStringLiteral("201");
        }
        QString name = QStringLiteral("人%1").arg(i);
        if (pick(30) == 0)
            name = pick(2) ? QString() : QStringLiteral("  ");
        else if (pick(20) == 0)
            name = QLatin1Char(' ') + name;
        const int out = pick(10);
        // Seven in ten residents have a null tfsj, one in ten an empty text and two in ten a fixed
        // checkout time.
        const QVariant tfsj = out < 7   ? QVariant()
                              : out < 8 ? QVariant(QStringLiteral(""))
                                        : QVariant(QStringLiteral("2016-03-01 00:00:00.000"));
        const QVariant chuanghao =
            pick(15) == 0 ? QVariant()
                          : QVariant(QStringLiteral("1101%1").arg(pick(100000), 6, 10, QLatin1Char('0')));
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("insert into ryxx(fj_id,xingming,louhao,louceng,fangjianhao,chuanghao,tfsj) "
                           "values(?,?,?,?,?,?,?)"));
        insert.addBindValue(fjId);
        insert.addBindValue(textOrNull(name));
        insert.addBindValue(textOrNull(louhao));
        insert.addBindValue(louceng);
        insert.addBindValue(fangjianhao);
        insert.addBindValue(chuanghao);
        insert.addBindValue(tfsj);
        if (!insert.exec())
            qFatal("generated resident not stored");
    }
    transaction.commit();
}
