#pragma once

#include <QString>

// Formats a number with a display format of the grids and inputs: "#" (whole number, no grouping, zero
// blank), ",#;(,#)" (grouped, negatives in parentheses, zero blank), "￥0", "合计:0间房" ("0" is the place of
// the number, the other characters are shown as they are). Sections are positive;negative;zero.
QString formatNumber(const QString &format, double value);

// The same format as a spreadsheet's number format ("#" stays "#", ",#" becomes "#,###", texts quoted), so
// that a number written to a sheet reads as the grid shows it while keeping its value.
QString spreadsheetNumberFormat(const QString &format);
