/*
 * Drives the residents page of the main window for tests, and dumps the tables that page writes.
 * ResidentsSession owns a TestFolder, adds an admin account, starts the main window over it and
 * opens the page with its menu button. Every accessor then looks up a control on that page by
 * object name, so start() must run first. The dumps turn ryxx and sgxx into one ordered string
 * each, for comparison before and after an action.
 */
#include "residentsdriver.h"

#include "app/mainwindow.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "residents/residentspage.h"
#include "ui/datepicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

QString residentDump(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery q = runSelect(db, QStringLiteral("select * from ryxx order by id"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

QString occupancyDump(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery q =
        runSelect(db, QStringLiteral("select louhao,louceng,fangjianhao,dangqianren,biaopeiren,peop "
                                     "from sgxx order by louhao,louceng,fangjianhao"));
    // For example, building 1, floor 2, room 203 with 1 lodged in 2 beds and names "A" gives
    // "1/2/203:1/2:A".
    while (q.next())
        rows << QStringLiteral("%1/%2/%3:%4/%5:%6")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    return rows.join(QLatin1Char(';'));
}

ResidentsSession::ResidentsSession() = default;
ResidentsSession::~ResidentsSession() = default;

void ResidentsSession::start(int del)
{
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), del, 1);
    window = startMainWindow(folder);
    // QVERIFY returns from start() at once when it fails, leaving page unset.
    QVERIFY(window);
    page = window->findChild<ResidentsPage *>(QStringLiteral("TabSheet3"));
    QVERIFY(page);
    window->findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
}

template <typename T> T *ResidentsSession::find(const char *name)
{
    // The lookup goes through page, so it needs start() to have found it.
    T *w = page->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

QLineEdit *ResidentsSession::name()
{
    return find<QLineEdit>("RzEdit3");
}
QComboBox *ResidentsSession::sex()
{
    return find<QComboBox>("rzedit4");
}
QLineEdit *ResidentsSession::mobile()
{
    return find<QLineEdit>("RzEdit6");
}
QComboBox *ResidentsSession::department()
{
    return find<QComboBox>("RzComboBox5");
}
QPlainTextEdit *ResidentsSession::identity()
{
    return find<QPlainTextEdit>("rzedit7");
}
QComboBox *ResidentsSession::building()
{
    return find<QComboBox>("RzComboBox1");
}
QComboBox *ResidentsSession::floor()
{
    return find<QComboBox>("RzComboBox3");
}
QComboBox *ResidentsSession::room()
{
    return find<QComboBox>("RzComboBox4");
}
DatePicker *ResidentsSession::checkIn()
{
    return find<DatePicker>("RzDateTimePicker1");
}
CheckedDatePicker *ResidentsSession::checkOut()
{
    return find<CheckedDatePicker>("RzDateTimePicker3");
}
DataGrid *ResidentsSession::grid()
{
    return find<DataGrid>("DBGridEh1");
}
MemTable *ResidentsSession::table()
{
    return find<MemTable>("MemTableEh2");
}
void ResidentsSession::click(const char *button)
{
    find<QPushButton>(button)->click();
}

void ResidentsSession::fill(const QString &n, const QString &b, const QString &f, const QString &r)
{
    name()->setText(n);
    // setEditText is used, so the values need not be among the drop-downs' items.
    building()->setEditText(b);
    floor()->setEditText(f);
    room()->setEditText(r);
}

QString ResidentsSession::clickAnswering(const char *button, const QString &answer, CallPlace where)
{
    // The answer is queued before the click because the message's exec() blocks inside click().
    auto seen = answerModal(answer, {}, where);
    click(button);
    // If no message was answered, a fixed marker stands in for the text, so the test's comparison
    // fails visibly.
    return seen->answered ? seen->text : QStringLiteral("<no message>");
}

int ResidentsSession::shownRowOf(const QString &xingming)
{
    // The grid's shown rows are searched in display order through their source rows, and the first
    // match wins; -1 means the name is not shown.
    for (int i = 0; i < grid()->shownRowCount(); ++i)
        if (table()->text(grid()->sourceRow(i), QStringLiteral("xingming")) == xingming)
            return i;
    return -1;
}

void ResidentsSession::doubleClickRow(int shownRow)
{
    QTableView *view = grid()->view();
    // The row is made current before the clicks land on it.
    grid()->setCurrentShownRow(shownRow);
    // The clicks aim at the xingming cell of that row.
    const QModelIndex index = view->model()->index(shownRow, grid()->columnOf(QStringLiteral("xingming")));
    // A click first: the view only takes a double-click on the item it saw pressed.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

QStringList ResidentsSession::shownNames()
{
    QStringList names;
    // The names come in display order, so sorting or filtering in the grid shows up here.
    for (int i = 0; i < grid()->shownRowCount(); ++i)
        names << table()->text(grid()->sourceRow(i), QStringLiteral("xingming"));
    return names;
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
