/*
 * Gives the grid two callbacks: a permission check asked of the login at each call, and a logger
 * for each export or print.
 */
#include "oplog/personaldataguard.h"

#include "grid/datagrid.h"
#include "oplog/outputlogstore.h"

void guardPersonalData(DataGrid *grid, const QSqlDatabase &db, const LoginState &login,
                       const QString &listName)
{
    grid->setPersonalDataRule(
        {[&login] { return login.mayViewPersonalData(); },
         [db, &login, listName, grid](const QString &action, const QString &file, int rows) {
             // Whether the grid masks is read when the output happens, not when the rule is set.
             logPersonalDataOutput(db,
                                   {login.account, action, listName, rows, file, grid->masksPersonalData()});
         }});
}
