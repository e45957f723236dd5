#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One cell to write: its kind decides how a spreadsheet stores it; text is always what the grid shows.
struct ExportCell
{
    enum class Kind : quint8
    {
        Empty,
        Number,
        DateTime,
        Text,
    };

    Kind kind = Kind::Empty;
    double number = 0;  // Number
    QDateTime dateTime; // DateTime; the time part is written only when it is not midnight
    QString text;       // as shown; the value of a Text cell

    static ExportCell ofNumber(double value, QString shown)
    {
        return ExportCell{Kind::Number, value, {}, std::move(shown)};
    }
    static ExportCell ofDateTime(const QDateTime &value, QString shown)
    {
        return ExportCell{Kind::DateTime, 0, value, std::move(shown)};
    }
    static ExportCell ofText(QString shown)
    {
        return shown.isEmpty() ? ExportCell{} : ExportCell{Kind::Text, 0, {}, std::move(shown)};
    }
};

struct ExportColumn
{
    QString title;
    int widthPixels = 100;
    QString numberFormat; // a spreadsheet number format for the column's numbers; empty for the general one
};

// A table to write: titles, rows of cells in the order they are written, and an optional last row of texts.
struct ExportTable
{
    QString name; // the sheet's name
    QList<ExportColumn> columns;
    QList<QList<ExportCell>> rows;
    QStringList footer; // empty, or one text per column
};

// Told how many of the total steps are done; answers false to stop the work.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// How a write ended; a cancelled or failed write leaves no file behind.
struct ExportResult
{
    enum class Status
    {
        Written,
        Cancelled,
        Failed,
    };
    Status status = Status::Written;
    QString cause; // why it failed, in Chinese

    bool written() const { return status == Status::Written; }
    static ExportResult failed(QString why) { return {Status::Failed, std::move(why)}; }
    static ExportResult cancelled() { return {Status::Cancelled, {}}; }
};
