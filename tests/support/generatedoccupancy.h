#pragma once

#include <QSqlDatabase>

enum class Blanks
{
    Mixed, // some building and room texts with blanks around them
    None,
};

// Rooms and residents with the awkward cases mixed in: repeated rooms, blanks around texts (unless None),
// empty texts, residents without a room key or with texts of no room, checked-out residents, empty names.
void fillGenerated(const QSqlDatabase &db, quint32 seed, int roomCount, int residentCount,
                   Blanks blanks = Blanks::Mixed);
