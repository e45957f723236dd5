/*
 * Helpers for room tests. They fill and read the room dialog's inputs by object name, open a
 * TForm3 dialog directly without its modal loop, and open the main window's room settings page
 * with its menu button. fillRoomDialog and inputText assume each named control exists.
 */
#include "roomdriver.h"

#include "app/mainwindow.h"
#include "core/equipment.h"
#include "grid/datagrid.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

void fillRoomDialog(QWidget *dialog, const DialogInput &input)
{
    dialog->findChild<QComboBox *>(QStringLiteral("louhao"))->setEditText(input.louhao);
    dialog->findChild<QLineEdit *>(QStringLiteral("louceng"))->setText(input.louceng);
    dialog->findChild<QLineEdit *>(QStringLiteral("fangjianhao"))->setText(input.fangjianhao);
    dialog->findChild<QLineEdit *>(QStringLiteral("biaopei"))->setText(input.biaopei);
    dialog->findChild<QLineEdit *>(QStringLiteral("sf"))->setText(input.sf);
    dialog->findChild<QLineEdit *>(QStringLiteral("df"))->setText(input.df);
    // Counts are matched to equipmentFields by position, and value(i) gives an empty string past
    // the end. With three fields and counts {"1"}, the fields get "1", "", "".
    const QStringList &fields = equipmentFields();
    for (int i = 0; i < fields.size(); ++i)
        dialog->findChild<QLineEdit *>(fields.at(i))->setText(input.counts.value(i));
}

QString inputText(QWidget *dialog, const char *name)
{
    // A drop-down of that name is tried first; otherwise a line edit is used.
    if (auto *combo = dialog->findChild<QComboBox *>(QString::fromLatin1(name)))
        return combo->currentText();
    return dialog->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

OpenRoomDialog::OpenRoomDialog(const QSqlDatabase &db, const QString &zt, const QString &id)
    : dialog(std::make_unique<TForm3>(db, login))
{
    // Any zt other than "add" opens the dialog in Edit mode.
    dialog->setMode(zt == QStringLiteral("add") ? TForm3::Mode::Add : TForm3::Mode::Edit);
    // A non-numeric id becomes 0.
    dialog->setRoomId(id.toInt());
    dialog->show();
}

void OpenRoomDialog::save()
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("RzBitBtn1")), Qt::LeftButton);
}

QPushButton *pushButton(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

std::unique_ptr<TForm1> openRoomSettings(TestFolder &folder, const QString &account, const QString &password)
{
    auto window = startMainWindow(folder, account, password);
    // When the window did not start, no click is made and the null window is returned.
    if (window)
        QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3")), Qt::LeftButton);
    return window;
}

DataGrid *roomGrid(QWidget *window)
{
    return window->findChild<DataGrid *>(QStringLiteral("DBGridEh3"));
}
