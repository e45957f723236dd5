// Takes screenshots of the three daily ledgers (报修管理, 访客登记, 晚归登记) and of the home page with the
// open requests over a small demonstration database, and writes a printed day of visitors as
// report-visitors.pdf through the shipped template:
//   quorvel_ledgershots OUTPUT_FOLDER [WIDTHxHEIGHT]
// Run it with QT_QPA_PLATFORM=offscreen or under Xvfb.
#include "app/adaptivewindow.h"
#include "app/mainwindow.h"
#include "app/skin.h"
#include "db/sql.h"
#include "latereturns/latereturnstore.h"
#include "ledgertab.h"
#include "repairs/repairstore.h"
#include "report/reportpreview.h"
#include "residents/occupancy.h"
#include "testsupport.h"
#include "ui/errorreport.h"
#include "visitors/visitorspage.h"
#include "visitors/visitorstore.h"

#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Returns the id of the first ryxx row with that xingming, or 0 when none matches. The residents
// seeded below all have distinct names.
int residentKey(const QSqlDatabase &db, const QString &xingming)
{
    QSqlQuery query = runSelect(db, QStringLiteral("select id from ryxx where xingming=:x"),
                                {{QStringLiteral("x"), xingming}});
    return query.next() ? query.value(0).toInt() : 0;
}

void seedLedgers(TestFolder &folder)
{
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    addRoomBlock(db, QStringLiteral("1号楼"), QStringLiteral("1-3"), QStringLiteral("1-4"));
    addRoomBlock(db, QStringLiteral("2号楼"), QStringLiteral("1-2"), QStringLiteral("1-4"));
    const struct
    {
        const char *name;
        const char *louhao;
        const char *louceng;
        const char *room;
        const char *identity;
    } residents[] = {{"张伟", "1号楼", "1楼", "101", "110101199003071234"},
                     {"王芳", "1号楼", "1楼", "102", "110101199205164321"},
                     {"李娜", "1号楼", "2楼", "201", "320102199511230018"},
                     {"刘洋", "2号楼", "1楼", "103", "440106199807125678"},
                     {"陈静", "2号楼", "2楼", "204", "510104200001018765"}};
    // The literals are UTF-8 bytes, so each field goes through QString::fromUtf8.
    for (const auto &r : residents)
        addResident(db, QString::fromUtf8(r.name), QString::fromUtf8(r.louhao), QString::fromUtf8(r.louceng),
                    QString::fromUtf8(r.room), QString(), QString::fromUtf8(r.identity));
    // This runs once, after every resident is written.
    rebuildOccupancy(db);

    const QDate today = QDate::currentDate();
    const struct
    {
        const char *louhao;
        const char *louceng;
        const char *room;
        const char *equipment;
        const char *reporter;
        const char *text;
        int daysAgo;
        int state; // 0 open, 1 underway, 2 repaired
        const char *cost;
    } repairs[] = {{"1号楼", "1楼", "101", "空调", "张伟", "空调不制冷", 6, 2, "180"},
                   {"1号楼", "2楼", "201", "台灯", "李娜", "台灯不亮", 4, 2, "25.5"},
                   {"2号楼", "1楼", "103", "", "刘洋", "门锁卡住，钥匙打不开", 2, 1, ""},
                   {"1号楼", "1楼", "102", "洗衣机", "王芳", "洗衣机漏水", 1, 0, ""},
                   {"2号楼", "2楼", "204", "电热壶", "陈静", "电热壶不加热", 0, 0, ""}};
    for (const auto &r : repairs) {
        // Each request is reported daysAgo days before today.
        openRepair(db, {QString::fromUtf8(r.louhao), QString::fromUtf8(r.louceng), QString::fromUtf8(r.room),
                        QString::fromUtf8(r.equipment), QString::fromUtf8(r.reporter),
                        today.addDays(-r.daysAgo), QString::fromUtf8(r.text), QStringLiteral("admin")});
        // The request just opened is taken to be the baoxiu row with the highest id.
        const int id = scalarInt(db, QStringLiteral("select max(id) from baoxiu"));
        // State 1 only starts the repair. State 2 also closes it a day after it was reported, with
        // its cost text: reported 6 days ago, it is closed 5 days ago.
        if (r.state >= 1)
            startRepair(db, id, QStringLiteral("admin"));
        if (r.state == 2)
            closeRepair(db, id, today.addDays(-r.daysAgo + 1), QString::fromUtf8(r.cost),
                        QStringLiteral("admin"));
    }

    // Every visit time counts back from this single moment, so the gaps between visits are exact.
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *name;
        const char *identity;
        const char *phone;
        const char *visited;
        int minutesAgo;
        int stayed; // minutes; 0 still inside
    } visits[] = {{"赵敏", "110101198001010011", "13800001111", "张伟", 300, 45},
                  {"周杰", "320102197912120022", "13900002222", "李娜", 200, 90},
                  {"吴婷", "440106199001010033", "13700003333", "刘洋", 90, 0},
                  {"黄强", "510104198506060044", "13600004444", "陈静", 20, 0}};
    for (const auto &v : visits) {
        // A visit from 300 minutes ago with 45 minutes stayed enters five hours ago and leaves 255
        // minutes ago.
        const QDateTime in = now.addSecs(-60 * v.minutesAgo);
        // The visited resident is found by name, and an unknown name would give key 0.
        addVisitor(db, {QString::fromUtf8(v.name), QString::fromUtf8(v.identity), QString::fromUtf8(v.phone),
                        residentKey(db, QString::fromUtf8(v.visited)), in, QStringLiteral("admin")});
        // Visits with stayed 0 get no leaving time and stay open.
        if (v.stayed > 0)
            stampLeaving(db, scalarInt(db, QStringLiteral("select max(id) from fangke")),
                         in.addSecs(60 * v.stayed), QStringLiteral("admin"));
    }

    const struct
    {
        const char *name;
        int daysAgo;
        QTime time;
        const char *reason;
    } lates[] = {{"张伟", 1, QTime(23, 40), "加班"},
                 {"张伟", 3, QTime(23, 15), "同学聚会"},
                 {"李娜", 2, QTime(0, 30), "火车晚点"},
                 {"张伟", 5, QTime(23, 55), "加班"},
                 {"刘洋", 4, QTime(23, 20), "看病"}};
    // Three of the five late returns belong to one resident. The 0:30 return falls on the date two
    // days back, just after midnight.
    for (const auto &l : lates)
        addLateReturn(db, {residentKey(db, QString::fromUtf8(l.name)),
                           QDateTime(today.addDays(-l.daysAgo), l.time), QString::fromUtf8(l.reason),
                           QStringLiteral("admin")});
}

} // namespace

int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    loadChineseTranslations(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // An argument such as 1280x800 splits into two parts. Anything else, or no argument, keeps the
    // running screen's size, and a part that is not a number becomes 0.
    const QStringList size =
        argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x')) : QStringList();
    // The override is set before startMainWindow, so the window is built against that size.
    TfmForm::setScreenSizeOverride(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt())
                                                    : TfmForm::screenSize());
    loadSkin(app, QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));

    TestFolder folder;
    seedLedgers(folder);
    auto window = startMainWindow(folder);
    if (!window)
        return 1;
    const struct
    {
        const char *page;
        const char *file;
    } shots[] = {{"repairsPage", "repairs-page.png"},
                 {"visitorsPage", "visitors-page.png"},
                 {"lateReturnsPage", "latereturns-page.png"}};
    for (const auto &shot : shots) {
        // A page that cannot be opened ends the run with 1, and no later picture is taken.
        QWidget *page = openLedgerPage(*window, QString::fromLatin1(shot.page));
        if (!page)
            return 1;
        // Only the visitors page gets a form filled in, and it is not saved.
        if (QLatin1String(shot.page) == QLatin1String("visitorsPage")) {
            control<QLineEdit>(page, "visitorName")->setText(QStringLiteral("孙丽"));
            control<QLineEdit>(page, "visitorIdentity")->setText(QStringLiteral("110101199912120055"));
            control<QLineEdit>(page, "visitorResidentSearch")->setText(QStringLiteral("王芳"));
        }
        QApplication::processEvents();
        window->grab().save(QDir(out).filePath(QString::fromLatin1(shot.file)));
    }
    // The home page with the open requests per building.
    window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->setCurrentIndex(0);
    QApplication::processEvents();
    window->grab().save(QDir(out).filePath(QStringLiteral("home-open-repairs.png")));
    auto *visitors = window->findChild<VisitorsPage *>(QStringLiteral("visitorsPage"));
    // The template folder must be set before dayReport, which builds the report and fills rows
    // with its lines.
    visitors->setTemplateFolder(QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));
    QList<QStringList> rows;
    const ReportTemplateResult report = visitors->dayReport(&rows);
    // When the template fails, no PDF is attempted. Either failure exits with 1.
    if (!report.ok || !saveReportPdf(report.report, rows, QDate::currentDate(),
                                     QDir(out).filePath(QStringLiteral("report-visitors.pdf")))
                           .isEmpty())
        return 1;
    return 0;
}
