#pragma once

class QTextStream;

// Times "导出Excel" and "导出CSV" of the residents page's grid over a residents list of the given size:
// reading what the grid shows, writing each file, and the whole export as the operator runs it, beside a
// plain QTextStream CSV writer.
void runExportBenchmarks(QTextStream &out, int rows);
