// A store that includes a dialog of its own subsystem: only the stores' headers are in the stores' root.
#include "rooms/roomdialog.h"

int storeProbe()
{
    return 0;
}
