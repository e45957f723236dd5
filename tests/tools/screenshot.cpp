// Takes screenshots of the main window over a small demonstration database:
//   quorvel_screenshot OUTPUT_FOLDER [WIDTHxHEIGHT[@PERCENT]]
// The size is the screen the main window adapts to (default: the screen it runs on). With a percent
// ("2560x1440@150") the screen is the offscreen platform's, of that many pixels at that scale, and the
// pictures hold the screen's own pixels.
// It also writes each list's printed report as report-occupancy.pdf, report-readings.pdf and
// report-equipment.pdf through the shipped templates, and the residents list as residents.xlsx and
// residents.csv as "导出Excel" and "导出CSV" write them.
// Run it under Xvfb (xvfb-run -a -s "-screen 0 1024x768x24") or with QT_QPA_PLATFORM=offscreen.
#include "accounts/accountchangestore.h"
#include "app/adaptivewindow.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/skin.h"
#include "backup/backupstore.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "grid/xlsxexport.h"
#include "history/historycleanuppanel.h"
#include "importing/importdialog.h"
#include "intake/intakedialog.h"
#include "offscreenscreen.h"
#include "oplog/oplogpage.h"
#include "readings/readingstore.h"
#include "readings/settingstore.h"
#include "report/gridreport.h"
#include "report/reportpreview.h"
#include "residents/occupancy.h"
#include "residents/residentstore.h"
#include "rooms/roomdialog.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// These are declared ahead because seedDemonstration calls both before their definitions.
void seedSecondBuilding(const QSqlDatabase &db);
void seedMonthlyReadings(const QSqlDatabase &db);

void seedDemonstration(TestFolder &folder)
{
    QSqlDatabase db = folder.db();
    // Two accounts are made, and the second is used at the end to open a window as another
    // operator.
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    folder.addAccount(QStringLiteral("值班员"), QStringLiteral("secret"), 0, 0);
    const QStringList names = {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
                               QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊"),
                               QStringLiteral("赵敏"), QStringLiteral("黄强"), QStringLiteral("周杰"),
                               QStringLiteral("吴婷")};
    int resident = 0;
    for (int floor = 1; floor <= 3; ++floor) {
        for (int room = 1; room <= 6; ++room) {
            const QString louceng = QStringLiteral("%1楼").arg(floor);
            const QString number = QStringLiteral("%1%2").arg(floor).arg(room, 2, 10, QLatin1Char('0'));
            // Building "1" has three floors of six rooms, numbered 101 to 306.
            const int id = addRoom(db, QStringLiteral("1"), louceng, number);
            // Every room gets one fangjianshebei row with the same counts.
            runChange(db,
                      QStringLiteral(
                          "insert into fangjianshebei(fj_id,ds,kt,drc,zz,yz,yg) values(:id,1,1,4,2,4,4)"),
                      {{QStringLiteral("id"), id}});
            // Each room also gets a starting reading marked 初始 on 2026-09-01: room 4 of any floor
            // gets 14 and 148.
            runChange(db,
                      QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,csbz,czy) "
                                     "values(:id,'2026-09-01',:sf,:df,'初始','admin')"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("sf"), 10 + room},
                       {QStringLiteral("df"), 120 + 7 * room}});
            // Each room takes room % 3 residents (rooms 1 and 4 one, rooms 2 and 5 two, rooms 3
            // and 6 none) until the ten names run out. That fills 101, 102, 104, 105, 201, 202 and
            // 204, and leaves later rooms empty. Even indexes are 男, indexes 0, 3, 6 and 9 are
            // 机械学院, and phone and identity end in 1000 plus the index.
            for (int bed = 0; bed < (room % 3) && resident < names.size(); ++bed, ++resident)
                runChange(
                    db,
                    QStringLiteral("insert into ryxx(fj_id,xingming,sex,old,moblie,bumen,louhao,louceng,"
                                   "fangjianhao,chuanghao,ruzhushijian,dengjiren) values(:id,:n,:s,'99',"
                                   ":m,:b,'1',:f,:r,:c,'2026-09-01 00:00:00.000','管理员')"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("n"), names[resident]},
                     {QStringLiteral("s"), resident % 2 ? QStringLiteral("女") : QStringLiteral("男")},
                     {QStringLiteral("m"), QStringLiteral("1380000%1").arg(1000 + resident)},
                     {QStringLiteral("b"),
                      resident % 3 ? QStringLiteral("信息学院") : QStringLiteral("机械学院")},
                     {QStringLiteral("f"), louceng},
                     {QStringLiteral("r"), number},
                     {QStringLiteral("c"), QStringLiteral("11010120000101%1").arg(1000 + resident)}});
        }
    }
    // The second building and the monthly readings are written before the unit prices and
    // rebuildOccupancy.
    seedSecondBuilding(db);
    seedMonthlyReadings(db);
    // These prices match the 3.5 and 0.6 that seedMonthlyReadings multiplies usage by.
    saveUnitPrices(db, {QStringLiteral("3.5"), QStringLiteral("0.6")}, QStringLiteral("admin"));
    rebuildOccupancy(db);
    // Copies of earlier days, as the backup panel lists them; a server keeps its own backups.
    for (int daysAgo : folder.onServer() ? QList<int>{} : QList<int>{1, 2, 35})
        backupIntoFolder(db, QDateTime::currentDateTime().addDays(-daysAgo).addSecs(-3600 * daysAgo));
}

// A second, fuller building: its rooms, residents checked in this week and one checked out.
void seedSecondBuilding(const QSqlDatabase &db)
{
    // This finds Monday of this week. dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a
    // Thursday (4) it steps back 3 days.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    int resident = 0;
    for (int floor = 1; floor <= 4; ++floor) {
        for (int room = 1; room <= 5; ++room) {
            const QString louceng = QStringLiteral("%1楼").arg(floor);
            const QString number = QStringLiteral("%1%2").arg(floor).arg(room, 2, 10, QLatin1Char('0'));
            // Every room in building "2" carries biaopei 6.
            runChange(
                db,
                QStringLiteral("insert into fjset(louhao,louceng,fangjianhao,biaopei) values('2',:f,:n,6)"),
                {{QStringLiteral("f"), louceng}, {QStringLiteral("n"), number}});
            // The room just inserted is taken to be the fjset row with the highest id.
            const int id = scalar(db, QStringLiteral("select max(id) from fjset")).toInt();
            // A room takes 6 minus (floor + room) % 4 residents, so 3 to 6; floor 1, room 1 gives
            // 4.
            for (int bed = 0; bed < 6 - (floor + room) % 4; ++bed, ++resident) {
                // Residents 0, 9, 18 and so on check in on this week's Monday, and the rest on
                // 2026-03-01.
                const QDate in = resident % 9 == 0 ? monday : QDate(2026, 3, 1);
                // Only resident 5, who checked in on 2026-03-01, gets a tfsj of Monday; every
                // other resident gets an empty string.
                runChange(
                    db,
                    QStringLiteral("insert into ryxx(fj_id,xingming,sex,louhao,louceng,fangjianhao,"
                                   "chuanghao,ruzhushijian,tfsj,dengjiren) values(:id,:n,'男','2',:f,:r,:c,"
                                   ":rz,:tf,'管理员')"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("n"), QStringLiteral("住户%1").arg(resident)},
                     {QStringLiteral("f"), louceng},
                     {QStringLiteral("r"), number},
                     {QStringLiteral("c"), QStringLiteral("11010119900101%1").arg(2000 + resident)},
                     {QStringLiteral("rz"), QDateTime(in, QTime(0, 0))},
                     {QStringLiteral("tf"),
                      resident == 5 ? QVariant(QDateTime(monday, QTime(0, 0))) : QVariant(QString())}});
            }
        }
    }
}

// Meter readings of last month and this month for the rooms of building 1.
void seedMonthlyReadings(const QSqlDatabase &db)
{
    // This is the first day of the current month. Readings go on it and on the first day of the
    // month before.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // All places of building "1" are read into a list, and the query is finished before any
    // reading is written.
    QSqlQuery rooms =
        runSelect(db, QStringLiteral("select louceng, fangjianhao from fjset where louhao='1'"));
    QList<QPair<QString, QString>> places;
    while (rooms.next())
        places.append(
            {readText(rooms, QStringLiteral("louceng")), readText(rooms, QStringLiteral("fangjianhao"))});
    rooms.finish();
    int n = 0;
    // n numbers the rooms from 1 in the order the select returns them. Each room's meters start at
    // 100 + 7n and 2000 + 31n.
    for (const auto &[louceng, fangjianhao] : places) {
        ++n;
        const int water = 100 + 7 * n;
        const int power = 2000 + 31 * n;
        // Month 0 is last month and month 1 is this month.
        for (int month = 0; month < 2; ++month) {
            // Usage is 6 to 10 for water and 80 to 158 for power. For n = 1, month 0 uses 7 and
            // 93, and month 1 uses 8 and 106.
            const int usedWater = 6 + (n + month) % 5;
            const int usedPower = 80 + 13 * ((n + month) % 7);
            // Amounts are usage times 3.5 and 0.6. The meter holds the start value in month 0 and
            // the start plus this month's usage in month 1, so n = 1 reads 107, then 115.
            addReading(db, {QStringLiteral("1"), louceng, fangjianhao, QString::number(usedWater),
                            QString::number(usedPower), QString::number(usedWater * 3.5),
                            QString::number(usedPower * 0.6),
                            QDateTime(thisMonth.addMonths(month - 1), QTime(0, 0)), QStringLiteral("admin"),
                            QString::number(water + month * usedWater),
                            QString::number(power + month * usedPower)});
        }
    }
}

// The readings page with a room picked and its meters read, as an operator sees it before saving.
void fillReadingsForm(TForm1 &window)
{
    QWidget *sheet = window.findChild<QWidget *>(QStringLiteral("TabSheet6"));
    const auto pick = [sheet](const char *name, const QString &text) {
        auto *combo = sheet->findChild<QComboBox *>(QString::fromLatin1(name));
        combo->setCurrentIndex(combo->findText(text));
    };
    // Building, floor and room are picked in that order. A text missing from a list leaves that
    // box with no current item.
    pick("RzComboBox2", QStringLiteral("1"));
    pick("RzComboBox6", QStringLiteral("1楼"));
    pick("RzComboBox7", QStringLiteral("102"));
    // setText does not emit editingFinished, so the signal is emitted by hand for each meter, as
    // leaving the field would.
    for (const auto &[name, value] :
         {std::pair{"waterMeter", "135"}, std::pair{"electricityMeter", "2290"}}) {
        auto *edit = sheet->findChild<QLineEdit *>(QString::fromLatin1(name));
        edit->setText(QString::fromLatin1(value));
        emit edit->editingFinished();
    }
}

// The residents page with several rows selected for 退房, then the 调房 dialog of one resident with its
// room list open on the free beds (the list is a window of its own: drawn into the dialog's picture).
void shootFrontDesk(TForm1 &window, const QString &out)
{
    // RzMenuButton2 opens the residents page, whose grid sits in TabSheet3.
    window.findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
    QWidget *page = window.findChild<QWidget *>(QStringLiteral("TabSheet3"));
    DataGrid *grid = page->findChild<DataGrid *>();
    QItemSelectionModel *selection = grid->view()->selectionModel();
    // Row 1 becomes current, and rows 2 and 4 are added to the selection, so three rows show as
    // chosen.
    grid->setCurrentShownRow(1);
    for (int row : {2, 4})
        selection->select(grid->view()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    window.grab().save(QDir(out).filePath(QStringLiteral("residents-frontdesk.png")));

    // Row 0 is the resident whose 调房 dialog the button below opens.
    grid->setCurrentShownRow(0);
    // The timer is set before the click because the click opens a modal dialog and returns only
    // when it closes. The timer fires inside that dialog's event loop after 100 ms.
    QTimer::singleShot(100, [out] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With no modal dialog open, no picture is written and nothing is closed.
        if (!dialog)
            return;
        auto *room = dialog->findChild<QComboBox *>(QStringLiteral("transferRoom"));
        // The last entry of the room list is selected.
        room->setCurrentIndex(room->count() - 1);
        QApplication::processEvents();
        // The dialog is grabbed before its list opens.
        const QPixmap closed = dialog->grab();
        room->showPopup();
        QApplication::processEvents();
        // The open list drawn under its drop-down, so the dialog's inputs stay in sight.
        QWidget *list = room->view()->window();
        // The list is drawn with its top left at the drop-down's bottom left, in dialog
        // coordinates.
        const QPoint at = room->mapTo(dialog, QPoint(0, room->height()));
        // The picture spans both the dialog and the list, so a list reaching past the dialog's
        // edge enlarges it.
        const QRect whole = dialog->rect().united(QRect(at, list->size()));
        // At the screen's own pixels, as the grabs are.
        const qreal ratio = closed.devicePixelRatio();
        // The image is sized in device pixels: a 400 by 300 area at ratio 1.5 gives 600 by 450.
        QImage picture(whole.size() * ratio, QImage::Format_ARGB32);
        picture.setDevicePixelRatio(ratio);
        // White fills whatever neither the dialog nor the list covers.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, closed);
        painter.drawPixmap(at, list->grab());
        painter.end();
        picture.save(QDir(out).filePath(QStringLiteral("transfer-dialog.png")));
        // Rejecting the dialog ends its event loop, so the transferButton click returns.
        room->hidePopup();
        dialog->reject();
    });
    page->findChild<QPushButton *>(QStringLiteral("transferButton"))->click();
}

// The import dialog over a list of new residents, each row with its verdict, before anything is imported.
bool grabImportPreview(TestFolder &folder, const QString &out)
{
    // Eleven rows in nine columns of width 80 are written as an xlsx into the test folder, which
    // the import dialog then opens.
    ExportTable table;
    table.name = QStringLiteral("新生名单");
    for (const char *title : {"姓名", "性别", "手机", "部门", "楼号", "楼层", "房间", "身份证", "入住时间"})
        table.columns.append(ExportColumn{QString::fromUtf8(title), 80, {}});
    // The rows mix complete entries with several aimed at 1楼 103. One row has no building, floor
    // or room, one has a date in words, and one repeats the first row's name and identity in
    // another room.
    const char *rows[][9] = {
        {"孙丽", "女", "13900001001", "信息学院", "1", "1楼", "103", "110101200601012021", "2026-09-01"},
        {"钱明", "男", "13900001002", "机械学院", "1", "1楼", "103", "110101200601012032", "2026-09-01"},
        {"张伟", "男", "13900001003", "机械学院", "1", "1楼", "106", "", "2026-09-01"},
        {"周凯", "男", "13900001004", "信息学院", "1", "1楼", "109", "", "2026-09-01"},
        {"王磊", "男", "13900001005", "信息学院", "1", "1楼", "103", "110101200601012054", "2026-09-02"},
        {"何静", "女", "13900001006", "机械学院", "1", "1楼", "103", "110101200601012065", "2026-09-02"},
        {"林峰", "男", "13900001007", "机械学院", "1", "1楼", "103", "110101200601012076", "2026-09-02"},
        {"冯涛", "男", "13900001008", "信息学院", "", "", "", "", "2026-09-02"},
        {"陈晨", "女", "13900001009", "信息学院", "1", "2楼", "203", "", "九月一日"},
        {"孙丽", "女", "13900001010", "信息学院", "1", "2楼", "203", "110101200601012021", "2026-09-03"},
        {"吴昊", "男", "13900001011", "机械学院", "2", "3楼", "302", "110101200601012098", "2026-09-03"},
    };
    for (const auto &row : rows) {
        QList<ExportCell> cells;
        for (const char *text : row)
            cells.append(ExportCell::ofText(QString::fromUtf8(text)));
        table.rows.append(cells);
    }
    // The list stays in the test folder, and only the picture goes to the output folder.
    const QString list = QDir(folder.path()).filePath(QStringLiteral("新生名单.xlsx"));
    if (!XlsxExport().write(table, list).written())
        return false;
    ImportDialog dialog(residentImportKind(folder.db(), QStringLiteral("admin")));
    dialog.resize(1000, 480);
    dialog.show();
    // A list that fails to write or open ends the grab with false, and nothing is imported here.
    if (!dialog.openFile(list))
        return false;
    QApplication::processEvents();
    return dialog.grab().save(QDir(out).filePath(QStringLiteral("import-preview.png")));
}

// 分配床位 over a list of newcomers without rooms: every row with its proposed room and bed and the reason.
bool grabIntakePreview(TestFolder &folder, const QString &out)
{
    // Thirteen newcomers have no building, floor or room, and their 同住 column names another row.
    ExportTable table;
    table.name = QStringLiteral("新生名单");
    for (const char *title : {"姓名", "性别", "部门", "班级", "身份证", "同住"})
        table.columns.append(ExportColumn{QString::fromUtf8(title), 80, {}});
    // Two pairs name each other in 同住, one row names a partner who names nobody, one row has sex
    // 未填, and the last repeats the first row's name and identity.
    const char *rows[][6] = {
        {"韩雪", "女", "信息学院", "计科1班", "110101200701012011", "秦月"},
        {"秦月", "女", "信息学院", "计科1班", "110101200701012022", "韩雪"},
        {"杨帆", "男", "信息学院", "计科1班", "110101200701012033", ""},
        {"朱亮", "男", "信息学院", "计科1班", "110101200701012044", "许诺"},
        {"许诺", "男", "机械学院", "机电2班", "110101200701012055", "朱亮"},
        {"邓超", "男", "机械学院", "机电2班", "110101200701012066", ""},
        {"曹颖", "女", "机械学院", "机电2班", "110101200701012077", ""},
        {"彭博", "男", "机械学院", "机电2班", "110101200701012088", "邓超"},
        {"曾可", "女", "信息学院", "计科1班", "110101200701012099", ""},
        {"吕强", "男", "信息学院", "计科2班", "110101200701012101", ""},
        {"苏珊", "女", "机械学院", "机电2班", "110101200701012112", ""},
        {"蒋涛", "未填", "机械学院", "机电2班", "110101200701012123", ""},
        {"韩雪", "女", "信息学院", "计科1班", "110101200701012011", ""},
    };
    for (const auto &row : rows) {
        QList<ExportCell> cells;
        for (const char *text : row)
            cells.append(ExportCell::ofText(QString::fromUtf8(text)));
        table.rows.append(cells);
    }
    const QString list = QDir(folder.path()).filePath(QStringLiteral("新生分配名单.xlsx"));
    if (!XlsxExport().write(table, list).written())
        return false;
    IntakeDialog dialog(folder.db(), QStringLiteral("admin"));
    dialog.resize(1100, 620);
    dialog.show();
    if (!dialog.openSheet(list))
        return false;
    QApplication::processEvents();
    return dialog.grab().save(QDir(out).filePath(QStringLiteral("intake-preview.png")));
}

// The login and the room setup dialog, as they open.
bool grabDialogs(TestFolder &folder, const QString &out)
{
    TForm2 login(folder.db());
    login.show();
    QApplication::processEvents();
    // The room dialog gets an admin LoginState directly, without going through the login.
    const LoginState admin{QStringLiteral("admin"), 1, 1};
    TForm3 room(folder.db(), admin);
    room.show();
    QApplication::processEvents();
    // The room picture is saved only when the login picture was.
    return login.grab().save(QDir(out).filePath(QStringLiteral("login.png"))) &&
           room.grab().save(QDir(out).filePath(QStringLiteral("room-dialog.png")));
}

} // namespace

int main(int argc, char *argv[])
{
    // The screen argument is read before the application exists, because a screen given with a
    // percent must be set up before the platform starts in the application's constructor.
    const QString screenArgument = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool scaled = screenArgument.contains(QLatin1Char('@'));
    if (scaled)
        useOffscreenScreen(OffscreenScreen::parse(screenArgument));
    ReportingApplication app(argc, argv);
    loadChineseTranslations(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Splitting "1280x800" gives two sizes, while no argument gives one empty part and keeps the
    // running screen's size. With a percent this split is unused, and the offscreen screen's own
    // size is taken instead.
    const QStringList size = screenArgument.split(QLatin1Char('x'));
    if (scaled)
        TfmForm::setScreenSizeOverride(QGuiApplication::primaryScreen()->size());
    else
        TfmForm::setScreenSizeOverride(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt())
                                                        : TfmForm::screenSize());
    loadSkin(app, QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));

    TestFolder folder;
    seedDemonstration(folder);
    // The import, intake and login pictures come from their own dialogs over the seeded data,
    // before the main window starts. Any failure exits with 1.
    if (!grabImportPreview(folder, out) || !grabIntakePreview(folder, out) || !grabDialogs(folder, out))
        return 1;
    auto window = startMainWindow(folder);
    if (!window)
        return 1;
    // The null button takes the window as it opens, and the board is reached through qiehuan
    // instead of a button.
    const struct
    {
        const char *button;
        const char *file;
    } shots[] = {{nullptr, "main.png"},
                 {"RzMenuButton1", "occupancy.png"},
                 {"roomBoard", "roomboard.png"},
                 {"RzMenuButton2", "residents.png"},
                 {"RzMenuButton6", "readings.png"},
                 {"RzMenuButton5", "equipment.png"},
                 {"RzMenuButton3", "settings.png"}};
    for (const auto &shot : shots) {
        if (QLatin1String(shot.file) == QLatin1String("roomboard.png"))
            window->qiehuan(TForm1::Page::Board);
        else if (shot.button)
            window->findChild<QToolButton *>(QString::fromLatin1(shot.button))->click();
        // The readings form is filled after its page opens and before the picture is taken.
        if (QLatin1String(shot.file) == QLatin1String("readings.png"))
            fillReadingsForm(*window);
        QApplication::processEvents();
        window->grab().save(QDir(out).filePath(QString::fromLatin1(shot.file)));
    }
    const struct
    {
        const char *page;
        const char *templateFile;
        const char *file;
    } reports[] = {{"TabSheet2", "fjxx.apt", "report-occupancy.pdf"},
                   {"TabSheet6", "sdf.apt", "report-readings.pdf"},
                   {"TabSheet7", "fjsb.apt", "report-equipment.pdf"}};
    // Each report loads its template against the page grid's field names. rows lists the source
    // rows in shown order, so the PDF holds exactly what the grid shows, in that order.
    for (const auto &report : reports) {
        const DataGrid *grid =
            window->findChild<QWidget *>(QString::fromLatin1(report.page))->findChild<DataGrid *>();
        const MemTable &table = *grid->table();
        const ReportTemplateResult loaded = loadReportTemplate(
            QStringLiteral(QUORVEL_SOURCE_DIR "/resources/") + QString::fromLatin1(report.templateFile),
            table.fieldNames(), table.objectName());
        QList<int> rows;
        for (int i = 0; i < grid->shownRowCount(); ++i)
            rows << grid->sourceRow(i);
        if (!loaded.ok ||
            !saveReportPdf(loaded.report, reportRows(loaded.report, table, rows), QDate::currentDate(),
                           QDir(out).filePath(QString::fromLatin1(report.file)))
                 .isEmpty())
            return 1;
    }
    // After the front desk pictures, the residents grid is exported as xlsx and csv, and either
    // failure exits with 1.
    shootFrontDesk(*window, out);
    GridExporter *residents =
        window->findChild<QWidget *>(QStringLiteral("TabSheet3"))->findChild<DataGrid *>()->exporter();
    if (!residents->exportTo(QDir(out).filePath(QStringLiteral("residents.xlsx")), ExportFormat::Xlsx) ||
        !residents->exportTo(QDir(out).filePath(QStringLiteral("residents.csv")), ExportFormat::Csv))
        return 1;

    // The accounts panel with its rights and 重置密码, and the operation log of the writes above and these.
    QSqlDatabase db = folder.db();
    // A new resident is saved in 306, then modified to 305 with a phone, so the log gains both a
    // save and a modify.
    ResidentInput newcomer;
    newcomer.xingming = QStringLiteral("孙丽");
    newcomer.sex = QStringLiteral("女");
    newcomer.bumen = QStringLiteral("财务部");
    newcomer.louhao = QStringLiteral("1");
    newcomer.louceng = QStringLiteral("3楼");
    newcomer.fangjianhao = QStringLiteral("306");
    newcomer.ruzhushijian = QDateTime(QDate::currentDate(), QTime(0, 0));
    saveResident(db, newcomer, QStringLiteral("admin"), {true, true});
    newcomer.moblie = QStringLiteral("13800000000");
    newcomer.fangjianhao = QStringLiteral("305");
    // The resident just saved is taken to be the ryxx row with the highest id.
    const int id = scalarInt(db, QStringLiteral("select max(id) from ryxx"));
    modifyResident(db, id, newcomer, QStringLiteral("admin"), {true, true});
    // Changing the second account's rights adds one more write to the log.
    const int clerk = scalarInt(db, QStringLiteral("select id from zhanghao where zhanghao='值班员'"));
    setAccountRights(db, clerk, true, false, QStringLiteral("admin"));
    window->findChild<QToolButton *>(QStringLiteral("RzMenuButton3"))->click();
    QApplication::processEvents();
    // The copy to a server, as a holder of 帐号管理 opens it from the backup panel of a file.
    if (!folder.onServer()) {
        // As with the transfer dialog, the timer answers the modal dialog the button below opens.
        // This happens only when the folder is not on a server.
        QTimer::singleShot(100, [out] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->findChild<QLineEdit *>(QStringLiteral("serverHost"))
                ->setText(QStringLiteral("db.campus.example"));
            dialog->findChild<QLineEdit *>(QStringLiteral("serverDatabase"))
                ->setText(QStringLiteral("quorvel"));
            dialog->findChild<QLineEdit *>(QStringLiteral("serverUser"))
                ->setText(QStringLiteral("dorm_office"));
            QApplication::processEvents();
            dialog->grab().save(QDir(out).filePath(QStringLiteral("server-copy-dialog.png")));
            dialog->reject();
        });
        window->findChild<QPushButton *>(QStringLiteral("copyToServerButton"))->click();
    }
    // Only suiPanel1 is grabbed, not the whole window.
    window->findChild<QWidget *>(QStringLiteral("suiPanel1"))
        ->grab()
        .save(QDir(out).filePath(QStringLiteral("accounts-rights.png")));
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
    auto *log = window->findChild<OpLogPage *>(QStringLiteral("oplogPage"));
    // The log page is made current after all the writes above.
    tabs->setCurrentWidget(log);
    QApplication::processEvents();
    window->grab().save(QDir(out).filePath(QStringLiteral("oplog-page.png")));
    // A failed log export exits with 1, before the cleanup and clerk pictures.
    if (!log->grid()->exporter()->exportTo(QDir(out).filePath(QStringLiteral("oplog.xlsx")),
                                           ExportFormat::Xlsx))
        return 1;
    // 清理历史 with a rule of one year, its preview counting what it would reach.
    auto *cleanup = window->findChild<HistoryCleanupPanel *>(QStringLiteral("historyCleanupPanel"));
    tabs->setCurrentWidget(cleanup);
    // cleanupYears is set to 1, and the panel is pictured without any cleanup being run.
    cleanup->findChild<QSpinBox *>(QStringLiteral("cleanupYears"))->setValue(1);
    QApplication::processEvents();
    window->grab().save(QDir(out).filePath(QStringLiteral("history-cleanup.png")));
    // The residents as an operator without 查看个人信息 sees them.
    window.reset();
    // The admin window is destroyed before the second account logs into a window of its own, and a
    // failed login exits with 1.
    auto clerkWindow = startMainWindow(folder, QStringLiteral("值班员"), QStringLiteral("secret"));
    if (!clerkWindow)
        return 1;
    clerkWindow->findChild<QToolButton *>(QStringLiteral("RzMenuButton2"))->click();
    QApplication::processEvents();
    clerkWindow->grab().save(QDir(out).filePath(QStringLiteral("residents-masked.png")));
    // Sorted on 姓名: the office's order of Chinese names (pinyin), the numbered ones by their number.
    auto *grid = clerkWindow->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    // The grid is sorted ascending on its xingming column.
    grid->setSortColumns({{grid->columnOf(QStringLiteral("xingming")), Qt::AscendingOrder}});
    QApplication::processEvents();
    clerkWindow->grab().save(QDir(out).filePath(QStringLiteral("residents-by-name.png")));
    return 0;
}
