#pragma once

#include "accounts/loginstate.h"
#include "rooms/roomdialog.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class DataGrid;
class QPushButton;
class QWidget;
class TestFolder;
class TForm1;

// What a test types into the room dialog.
struct DialogInput
{
    QString louhao, louceng, fangjianhao, biaopei = QStringLiteral("2");
    QString sf, df;
    QStringList counts; // by position, blank when absent
};

void fillRoomDialog(QWidget *dialog, const DialogInput &input);

// The text of a dialog's input, a drop-down or a line.
QString inputText(QWidget *dialog, const char *name);

// A dialog of its own, shown without its modal loop, so a test can press its buttons.
struct OpenRoomDialog
{
    LoginState login{QStringLiteral("admin"), 1, 1};
    std::unique_ptr<TForm3> dialog;
    OpenRoomDialog(const QSqlDatabase &db, const QString &zt = QStringLiteral("add"),
                   const QString &id = QStringLiteral("0"));
    void save();
};

QPushButton *pushButton(QWidget *window, const char *name);

// A logged-in main window showing the room settings page.
std::unique_ptr<TForm1> openRoomSettings(TestFolder &folder, const QString &account = QStringLiteral("admin"),
                                         const QString &password = QStringLiteral("secret"));

DataGrid *roomGrid(QWidget *window);
