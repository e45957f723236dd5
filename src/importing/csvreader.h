#pragma once

#include "importing/sheettable.h"

#include <QByteArray>

// The encodings a CSV file is read in.
enum class CsvEncoding
{
    Detect, // UTF-8 when the file starts with its byte-order mark or is valid UTF-8, else GB18030
    Utf8,
    Gb18030,
};

// The encoding detection settles on for these bytes (never Detect).
CsvEncoding detectCsvEncoding(const QByteArray &bytes);

QString csvEncodingName(CsvEncoding encoding); // "UTF-8", "GB18030"

// Splits CSV text into rows: fields separated by commas, quoted fields with doubled quotes, commas and
// line breaks inside, lines ended by CRLF, LF or CR. Line numbers count the file's lines, so a row
// after a quoted line break is numbered where it starts. A field keeps at most one character more than
// ImportLimit::cellChars. False when the text has more rows than a preview reads.
bool parseCsvText(const QString &text, SheetCollector *collector);

// Reads a CSV file in the given encoding (a byte-order mark is dropped in UTF-8); *used, when given, is
// told the encoding read. Bytes that are not UTF-8 are never read as GB18030 without a word: detection
// takes a file of UTF-8 text with a few bad bytes for a damaged UTF-8 file and refuses it naming the line,
// as does a file read as UTF-8 by the operator's choice.
SheetResult readCsv(const QString &path, CsvEncoding encoding = CsvEncoding::Detect,
                    CsvEncoding *used = nullptr);

// The same over bytes already read.
SheetResult readCsvBytes(const QByteArray &bytes, CsvEncoding encoding = CsvEncoding::Detect,
                         CsvEncoding *used = nullptr);
