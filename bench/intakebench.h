#pragma once

#include <QTextStream>

// 分配床位: a term's newcomers proposed into the free beds of 10,000 rooms and lodged at once, beside
// checking the same residents in one by one through the store.
void runIntakeBenchmarks(QTextStream &out);
