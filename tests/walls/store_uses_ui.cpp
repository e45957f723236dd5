// A store that would show a message through the widget layer's header (which names QWidget only by a
// forward declaration): the stores' include root holds no ui/, so this does not build.
#include "db/sql.h"
#include "ui/info.h"

int storeProbe()
{
    info(QStringLiteral("from a store"));
    return 0;
}
