/*
 * Names the one-row table where a server keeps its layout stamp.
 */
#include "db/serverschema.h"

QString serverVersionTable()
{
    return QStringLiteral("schema_version");
}
