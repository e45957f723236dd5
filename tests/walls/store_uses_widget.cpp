// A store that reaches for a widget: Qt Widgets is not on the stores' path, so this does not build.
#include "db/sql.h"

#include <QWidget>

int storeProbe()
{
    return QWidget().width();
}
