#pragma once

#include <QTextStream>

// A backup and a restore of a file of 10,000 rooms and 100,000 residents, beside a plain copy of the file.
void runBackupBenchmarks(QTextStream &out);
