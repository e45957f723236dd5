/*
 * Formats numbers with a small section-based format language and converts the same format for
 * spreadsheets. A format is split on semicolons outside quotes. parse turns each section into a
 * Pattern, render writes a magnitude with that Pattern, and spreadsheetSection writes the Pattern
 * as a sheet's number format. formatNumber picks the section from the sign of the value, rounded
 * with the first section's decimals.
 */
#include "ui/displayformat.h"

#include <QStringList>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits on ';' outside quotes.
QStringList sections(const QString &format)
{
    // Quote characters stay in the parts for literal and parse to read later: "a;b"0;(0) splits
    // into "a;b"0 and (0).
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

// Literal text with its quotes removed.
QString literal(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char('\''))
            out += c;
    return out;
}

// A section as parse reads it: the literal text before and after the number, the zeros required
// before the point, the decimals required and allowed after it, and whether the integer is
// grouped. hasNumber is false for a section with no "0" or "#", which is then all prefix.
struct Pattern
{
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouped = false;
    bool hasNumber = false;
};

Pattern parse(const QString &section)
{
    Pattern p;
    int first = -1;
    int last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = literal(section);
        return p;
    }
    p.hasNumber = true;
    // Separators just before the first placeholder belong to the number (",#", ".00").
    while (first > 0 &&
           (section.at(first - 1) == QLatin1Char(',') || section.at(first - 1) == QLatin1Char('.')))
        --first;
    // Example: in "(,#)" the first placeholder is "#" at 2, which moves back to the comma at 1.
    // The prefix is therefore "(", the suffix ")", and grouping is on.
    p.prefix = literal(section.left(first));
    p.suffix = literal(section.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                p.grouped = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++p.minDecimals;
                ++p.maxDecimals;
            } else {
                ++p.minIntegerDigits;
            }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++p.maxDecimals;
        }
    }
    return p;
}

// Rounds half away from zero to the given number of decimals.
double roundAway(double value, int decimals)
{
    // std::round goes half away from zero: 2.5 at no decimals gives 3, and -2.5 gives -3.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString render(const Pattern &p, double magnitude)
{
    if (!p.hasNumber)
        return p.prefix;
    QString digits = QString::number(magnitude, 'f', p.maxDecimals);
    QString integerPart = digits;
    QString decimals;
    const int point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        integerPart = digits.left(point);
        decimals = digits.mid(point + 1);
    }
    // Trailing zeros are dropped down to the required decimals: 0.5 with "0.##" is written "0.50"
    // and keeps "5".
    while (decimals.size() > p.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // A bare zero integer is cleared, then padded back only to the required digits. So 0 with "#"
    // shows blank, 0 with "￥0" shows "￥0", and 0.5 with "#.##" shows ".5".
    if (integerPart == QLatin1String("0"))
        integerPart.clear();
    while (integerPart.size() < p.minIntegerDigits)
        integerPart.prepend(QLatin1Char('0'));
    if (p.grouped) {
        for (int i = integerPart.size() - 3; i > 0; i -= 3)
            integerPart.insert(i, QLatin1Char(','));
    }
    QString number = integerPart;
    if (!decimals.isEmpty())
        number += QLatin1Char('.') + decimals;
    return p.prefix + number + p.suffix;
}

// A literal text in a spreadsheet's number format: quoted, a quote escaped.
QString quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = QStringLiteral("\"");
    // Inside the quotes, a quote character closes them, is written escaped with a backslash, and
    // then opens them again.
    for (const QChar c : text)
        out += c == QLatin1Char('"') ? QStringLiteral("\"\\\"\"") : QString(c);
    return out + QLatin1Char('"');
}

QString spreadsheetSection(const Pattern &p)
{
    if (!p.hasNumber)
        return quotedLiteral(p.prefix);
    QString integer;
    if (p.grouped) {
        // Starts from "#,###" and turns placeholders into zeros from the right, skipping the comma
        // and prepending once it runs out. One required digit gives "#,##0", four give "0,000" and
        // five give "00,000".
        integer = QStringLiteral("#,###");
        for (int i = 0, at = int(integer.size()) - 1; i < p.minIntegerDigits; ++i, --at) {
            if (at >= 0 && integer.at(at) == QLatin1Char(','))
                --at;
            if (at < 0)
                integer.prepend(QLatin1Char('0'));
            else
                integer[at] = QLatin1Char('0');
        }
    } else {
        integer =
            p.minIntegerDigits > 0 ? QString(p.minIntegerDigits, QLatin1Char('0')) : QStringLiteral("#");
    }
    if (p.maxDecimals > 0)
        integer += QLatin1Char('.') + QString(p.minDecimals, QLatin1Char('0')) +
                   QString(p.maxDecimals - p.minDecimals, QLatin1Char('#'));
    return quotedLiteral(p.prefix) + integer + quotedLiteral(p.suffix);
}

int decimalsOf(const QString &section)
{
    return parse(section).maxDecimals;
}

} // namespace

QString formatNumber(const QString &format, double value)
{
    // Without a format, the number is written with up to 15 significant digits.
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    if (!std::isfinite(value))
        return QString::number(value);
    const QStringList parts = sections(format);
    // The section is chosen by the value rounded with the first section's decimals. So -0.004 with
    // "0.00;(0.00);-" rounds to zero and takes the third section, "-".
    const double rounded = roundAway(value, decimalsOf(parts.at(0)));
    if (rounded == 0.0) {
        if (parts.size() >= 3)
            return render(parse(parts.at(2)), 0.0);
        return render(parse(parts.at(0)), 0.0);
    }
    if (rounded < 0.0) {
        if (parts.size() >= 2 && !parts.at(1).isEmpty()) {
            const Pattern negative = parse(parts.at(1));
            // The negative section is rendered from the absolute value, with its own decimals and
            // no minus sign. So ",#;(,#)" shows -1234.4 as "(1,234)".
            return render(negative, roundAway(-value, negative.maxDecimals));
        }
        return QLatin1Char('-') + render(parse(parts.at(0)), -rounded);
    }
    return render(parse(parts.at(0)), rounded);
}

QString spreadsheetNumberFormat(const QString &format)
{
    if (format.isEmpty())
        return QString();
    QStringList out;
    for (const QString &section : sections(format))
        out << spreadsheetSection(parse(section));
    return out.join(QLatin1Char(';'));
}
