// Takes screenshots of the main window over a small demonstration database:
//   quorvel_screenshot OUTPUT_FOLDER [WIDTHxHEIGHT]
// The size is the screen the main window adapts to (default: the screen it runs on).
// Run it under Xvfb (xvfb-run -a -s "-screen 0 1024x768x24") or with QT_QPA_PLATFORM=offscreen.
#include "app/skin.h"
#include "app/adaptivewindow.h"
#include "app/mainwindow.h"
#include "db/sql.h"
#include "residents/occupancy.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QDir>
#include <QTimer>
#include <QToolButton>

namespace {

void seedDemonstration(TestFolder &folder)
{
    QSqlDatabase db = folder.db();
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
            const int id = addRoom(db, QStringLiteral("1"), louceng, number);
            runChange(db,
                      QStringLiteral(
                          "insert into fangjianshebei(fj_id,ds,kt,drc,zz,yz,yg) values(:id,1,1,4,2,4,4)"),
                      {{QStringLiteral("id"), id}});
            runChange(db,
                      QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,csbz,czy) "
                                     "values(:id,'2026-09-01',:sf,:df,'初始','admin')"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("sf"), 10 + room},
                       {QStringLiteral("df"), 120 + 7 * room}});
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
    rebuildOccupancy(db);
}

} // namespace

int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    loadChineseTranslations(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    const QStringList size =
        argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x')) : QStringList();
    TfmForm::setScreenSizeOverride(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt())
                                                    : TfmForm::screenSize());
    loadSkin(app, QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));

    TestFolder folder;
    seedDemonstration(folder);
    auto window = startMainWindow(folder);
    if (!window)
        return 1;
    const struct
    {
        const char *button;
        const char *file;
    } shots[] = {{nullptr, "main.png"},
                 {"RzMenuButton1", "occupancy.png"},
                 {"RzMenuButton2", "residents.png"},
                 {"RzMenuButton6", "readings.png"},
                 {"RzMenuButton5", "equipment.png"},
                 {"RzMenuButton3", "settings.png"}};
    for (const auto &shot : shots) {
        if (shot.button)
            window->findChild<QToolButton *>(QString::fromLatin1(shot.button))->click();
        QApplication::processEvents();
        window->grab().save(QDir(out).filePath(QString::fromLatin1(shot.file)));
    }
    return 0;
}
