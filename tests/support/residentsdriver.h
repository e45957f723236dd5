#pragma once

#include "testsupport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class CheckedDatePicker;
class DataGrid;
class DatePicker;
class MemTable;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class ResidentsPage;
class TForm1;

// Every ryxx row with every column, NULL spelt out: equal dumps mean nothing was written.
QString residentDump(const QSqlDatabase &db);

// Every sgxx row as building/floor/room:lodged/beds:names, ordered by room.
QString occupancyDump(const QSqlDatabase &db);

// A drop-down's items, in order.
QStringList itemTexts(const QComboBox *box);

// The main window over a temporary database, logged in, with the residents page opened by its menu button.
struct ResidentsSession
{
    TestFolder folder;
    std::unique_ptr<TForm1> window;
    ResidentsPage *page = nullptr;

    ResidentsSession();
    ~ResidentsSession();
    void start(int del = 1);
    QSqlDatabase db() { return folder.db(); }

    QLineEdit *name();
    QComboBox *sex();
    QLineEdit *mobile();
    QComboBox *department();
    QPlainTextEdit *identity();
    QComboBox *building();
    QComboBox *floor();
    QComboBox *room();
    DatePicker *checkIn();
    CheckedDatePicker *checkOut();
    DataGrid *grid();
    MemTable *table();
    void click(const char *button);

    void fill(const QString &n, const QString &b, const QString &f, const QString &r);
    // Clicks a button that shows one message, answers it and returns its text.
    QString clickAnswering(const char *button, const QString &answer = QStringLiteral("确定"),
                           CallPlace where = CallPlace::current());
    int shownRowOf(const QString &xingming);
    void doubleClickRow(int shownRow);
    QStringList shownNames();

private:
    template <typename T> T *find(const char *name);
};
