#pragma once

#include "db/sql.h"

#include <QString>

// A grid's filter rendered for SQL: a parenthesised condition over fixed column names, values bound.
// Appended by callers after " and "; its parameters go with it.
struct SqlCondition
{
    QString text;
    SqlParams params;

    bool isEmpty() const { return text.isEmpty(); }
};
