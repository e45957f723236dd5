#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QString>

class DataGrid;

// The one place a page hands its grid the rule of personal data: identity numbers and phones (the columns
// marked personalData) masked while the logged-in operator lacks 查看个人信息, read at every paint and load
// so that 切换用户 takes effect; every export and print of the grid logged under `listName`. `login` is the
// main window's, which outlives the page.
void guardPersonalData(DataGrid *grid, const QSqlDatabase &db, const LoginState &login,
                       const QString &listName);
