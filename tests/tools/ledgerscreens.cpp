// Screenshots of the 日常登记 ledgers over a small demonstration database, and a printed receipt:
//   quorvel_ledgerscreens OUTPUT_FOLDER
// writes hygiene-page.png, payments-page.png and receipt.pdf. Run it with QT_QPA_PLATFORM=offscreen
// or under Xvfb.
#include "app/mainwindow.h"
#include "app/skin.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "hygiene/hygienestore.h"
#include "payments/paymentstore.h"
#include "payments/receiptprint.h"
#include "report/reportpreview.h"
#include "testsupport.h"
#include "ui/errorreport.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

void seed(TestFolder &folder)
{
    QSqlDatabase db = folder.db();
    folder.addAccount(QStringLiteral("admin"), QStringLiteral("secret"), 1, 1);
    const QStringList names = {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
                               QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊")};
    const QDate today = QDate::currentDate();
    int person = 0;
    for (int floor = 1; floor <= 2; ++floor) {
        const QString louceng = QStringLiteral("%1楼").arg(floor);
        QList<InspectionSheetRow> sheet;
        QList<InspectionSheetRow> earlier;
        for (int room = 1; room <= 6; ++room) {
            // Room numbers are the floor times 100 plus the room, so they run 101 to 106 and 201
            // to 206.
            const QString number = QString::number(floor * 100 + room);
            const int key = addRoom(db, QStringLiteral("1号楼"), louceng, number);
            // Only rooms 1 to 3 of each floor get a resident. person++ % 6 takes the names in
            // order, so 101 to 103 hold the first three names, which the fees below reuse.
            if (room <= 3)
                addResident(db, names.at(person++ % names.size()), QStringLiteral("1号楼"), louceng, number);
            // Scores fall in 55 to 99. Floor 1, room 1 gives 55 + 28 % 45 = 83, and floor 1, room
            // 2 gives 55 + 45 % 45 = 55. Scores under 65 carry the note 垃圾未倒.
            const int score = 55 + (room * 17 + floor * 11) % 45;
            sheet.append(
                {number, QString::number(score), score < 65 ? QStringLiteral("垃圾未倒") : QString()});
            // The sheet from a week earlier scores each room 5 higher, capped at 100, with no
            // notes.
            earlier.append({number, QString::number(std::min(100, score + 5)), QString()});
            // Each room gets one reading, dated room days before today at midnight. Its amounts
            // are text, such as "10.50" and "26.80" for room 1.
            runChange(
                db,
                QStringLiteral("insert into shuidianfei(fj_id,sfpcrq,sf,df,shuifeijine,dianfeijine,czy) "
                               "values(:fj,:d,:sf,:df,:sj,:dj,'admin')"),
                {{QStringLiteral("fj"), key},
                 {QStringLiteral("d"), QDateTime(today.addDays(-room), QTime(0, 0))},
                 {QStringLiteral("sf"), 3 + room},
                 {QStringLiteral("df"), 40 + room * 3},
                 {QStringLiteral("sj"), QStringLiteral("%1.50").arg(9 + room)},
                 {QStringLiteral("dj"), QStringLiteral("%1.80").arg(24 + room * 2)}});
        }
        // Each floor's earlier sheet is saved before today's.
        saveFloorInspection(
            db, {QStringLiteral("1号楼"), louceng, today.addDays(-7), earlier, QStringLiteral("admin")});
        saveFloorInspection(db, {QStringLiteral("1号楼"), louceng, today, sheet, QStringLiteral("admin")});
    }
    // Three fees are added for 1楼 101 to 103, in the names of the residents seeded there.
    for (int i = 0; i < 3; ++i)
        addFee(db, {QStringLiteral("1号楼"), QStringLiteral("1楼"), QString::number(101 + i), names.at(i),
                    QStringLiteral("2026年秋季"), QStringLiteral("1200"), QStringLiteral("admin")});
    // Reading keys 1 to 4 and fee key 1 are marked paid today in a single setPaid call. These are
    // the ids of rows written above.
    QList<PaymentKey> paid;
    for (int id = 1; id <= 4; ++id)
        paid.append({PaymentKind::Reading, id});
    paid.append({PaymentKind::Fee, 1});
    setPaid(db, paid, true, today, QStringLiteral("admin"));
}

} // namespace

int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    loadChineseTranslations(app);
    // Without an argument the files go to the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    loadSkin(app, QStringLiteral(QUORVEL_SOURCE_DIR "/resources"));

    TestFolder folder;
    seed(folder);
    auto window = startMainWindow(folder);
    if (!window)
        return 1;
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"));
    auto *ledgers = window->findChild<QTabWidget *>(QStringLiteral("ledgerTabs"));
    pages->setCurrentWidget(window->findChild<QWidget *>(QStringLiteral("TabSheet8")));
    // A floor picked, its sheet filled, one score being typed.
    window->findChild<QComboBox *>(QStringLiteral("inspectionBuilding"))->setCurrentIndex(0);
    window->findChild<QComboBox *>(QStringLiteral("inspectionFloor"))->setCurrentIndex(0);
    window->findChild<QLineEdit *>(QStringLiteral("belowScore"))->setText(QStringLiteral("60"));
    window->findChild<QPushButton *>(QStringLiteral("listBelowScore"))->click();
    QApplication::processEvents();
    window->grab().save(QDir(out).filePath(QStringLiteral("hygiene-page.png")));

    // The payments ledger is made current inside ledgerTabs, while TabSheet8 stays the current
    // outer page.
    ledgers->setCurrentWidget(window->findChild<QWidget *>(QStringLiteral("paymentsPage")));
    const char *place[] = {"paymentBuilding", "paymentFloor", "paymentRoom"};
    for (const char *name : place)
        window->findChild<QComboBox *>(QString::fromLatin1(name))->setCurrentIndex(0);
    // The term and amount are typed but never submitted, so the picture shows a filled form.
    window->findChild<QLineEdit *>(QStringLiteral("feeTerm"))->setText(QStringLiteral("2027年春季"));
    window->findChild<QLineEdit *>(QStringLiteral("feeAmount"))->setText(QStringLiteral("1200"));
    QApplication::processEvents();
    window->grab().save(QDir(out).filePath(QStringLiteral("payments-page.png")));

    // The receipt lists fee 1 and readings 1 and 2, all of them marked paid in seed.
    const QList<ReceiptItem> items = receiptItems(
        folder.db(), {{PaymentKind::Fee, 1}, {PaymentKind::Reading, 1}, {PaymentKind::Reading, 2}});
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/") + receiptTemplateFileName);
    // An unreadable template ends the run with 1 before any PDF is written.
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const ReportTemplateResult receipt =
        parseReceiptTemplate(file.readAll(), items, QStringLiteral("2026000001"));
    if (!receipt.ok)
        return 1;
    // saveReportPdf reports success with an empty string, and any text means failure.
    const QString failure =
        saveReportPdf(receipt.report, receiptRows(receipt.report, items), QDate::currentDate(),
                      QDir(out).filePath(QStringLiteral("receipt.pdf")));
    return failure.isEmpty() ? 0 : 1;
}
