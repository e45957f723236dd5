#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A date as a list may hold it: "2026-09-01", "2026/9/1", "2026.9.1", "2026年9月1日", "20260901", each
// with an optional time "8:30" or "08:30:15"; or a bare Excel day number (a date cell saved as CSV with
// the general format) from 1950 on. nullopt for anything else, and for a day that does not exist.
std::optional<QDateTime> parseSheetDate(const QString &text);
