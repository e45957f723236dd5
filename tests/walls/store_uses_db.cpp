// A store as every store is: the database layer and another store. It builds.
#include "db/sql.h"
#include "rooms/roomstore.h"

int storeProbe()
{
    return int(statementsRun());
}
