#pragma once

#include <optional>

// The options a terminal user asks about before any window exists.

// "--help" and "--version" (also "-h", "-V"): printed on standard output, in Chinese when the locale
// (LC_ALL, LC_MESSAGES, LANG) is a Chinese one and in English otherwise; the exit status is returned, and
// no window opens. Without either option: nothing, and the program goes on.
std::optional<int> answerTerminalOptions(int argc, char *argv[]);

// Lets the application fall back to Qt's offscreen platform when no display can be reached, instead of
// Qt's abort, unless the user chose a platform (QT_QPA_PLATFORM). Call before the application object is
// made; afterwards displayMissing() tells whether the fallback was taken.
void allowMissingDisplay();
bool displayMissing();
// Says on standard error that no display was found (Chinese or English, as above).
void reportMissingDisplay();
