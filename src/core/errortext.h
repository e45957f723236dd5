#pragma once

#include <QString>
#include <exception>

// What the engine and the libraries say, as an operator reads it: every result code of the file's engine
// and every standard exception has a Chinese text here, in one table each. The original words go to the
// log (qWarning, category "quorvel.errors"), never to the screen.

// The Chinese text for an engine result code (extended codes first, then their primary code in the low
// byte), with the names the engine's message gives (a table, a column) kept; `original` is the engine's
// message. A code of 0 is looked up by the message's words.
QString engineErrorText(int code, const QString &original);

// The text an operator is shown for an error that ends a handler: the program's own Chinese texts as they
// are, the engine's and the libraries' through the tables above. Logs the original when it is replaced.
QString errorText(const std::exception &error);
