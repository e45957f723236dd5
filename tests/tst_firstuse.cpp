/*
 * Checks what a new operator meets first. On the first run, a dialog creates the administrator
 * account, and every later login offers the account of the login before it. The resident page's
 * inputs and the room dialog's building and floor range keep their lengths and tooltips. The room
 * dialog starts with focus on the building, and a save that adds no room keeps the dialog open.
 * The check-out date picker stays blank until it is ticked. Each slot makes its own temporary
 * folder or session, so the slots share no state. Modal dialogs are answered by handlers that are
 * queued before the action that opens them.
 */
#include "accounts/accountstore.h"
#include "app/mainwindow.h"
#include "core/dateformat.h"
#include "core/textlimits.h"
#include "residents/residentspage.h"
#include "residentsdriver.h"
#include "roomdriver.h"
#include "rooms/roomdialog.h"
#include "seed.h"
#include "testsupport.h"
#include "ui/datepicker.h"
#include "ui/inputlimit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What a new operator meets first: the login dialog's account, the inputs' lengths, the room dialog's
// focus and the empty check-out date.
class TestFirstUse : public QObject
{
    Q_OBJECT
private slots:
    void loginOffersTheLastAccount();
    void residentInputLengths_data();
    void residentInputLengths();
    void roomDialogInputLengths();
    void roomDialogStartsAtBuilding();
    void nothingToAddKeepsTheDialog();
    void untickedCheckOutShowsNothing();
};

namespace {

// Logs in as `account` over the folder and returns the account the login dialog offered first.
QString offeredAtLogin(const QString &folder, const QString &account, const QString &password)
{
    // The handler reads the combo's current text before switching it to `account`, so the result
    // is what the dialog offered, not what was chosen. If FormCreate fails, the function returns a
    // marker text that no test expects.
    TForm1 window(folder);
    QString offered;
    answerModal(u"登 录"_s, [&](QWidget *dialog) {
        auto *accounts = dialog->findChild<QComboBox *>(u"RzComboBox2"_s);
        offered = accounts->currentText();
        accounts->setCurrentIndex(accounts->findText(account));
        dialog->findChild<QLineEdit *>(u"RzEdit28"_s)->setText(password);
    });
    if (!window.FormCreate())
        return u"(no login)"_s;
    return offered;
}

} // namespace

void TestFirstUse::loginOffersTheLastAccount()
{
    // The inner scope ends the first window before the later logins open over the same folder.
    QTemporaryDir dir;
    {
        // The first run: the administrator just made is offered.
        TForm1 window(dir.path());
        QString offered;
        // The steps run in the order the dialogs appear: first the first-run dialog that creates
        // the account, confirmed with 确定, then the login itself.
        answerModals({{u"确定"_s,
                       [](QWidget *dialog) {
                           dialog->findChild<QLineEdit *>(u"firstAccount"_s)->setText(u"boss"_s);
                           dialog->findChild<QLineEdit *>(u"firstPassword"_s)->setText(u"pa55word"_s);
                           dialog->findChild<QLineEdit *>(u"firstPasswordAgain"_s)->setText(u"pa55word"_s);
                       }},
                      {u"登 录"_s, [&offered](QWidget *dialog) {
                           offered = dialog->findChild<QComboBox *>(u"RzComboBox2"_s)->currentText();
                           dialog->findChild<QLineEdit *>(u"RzEdit28"_s)->setText(u"pa55word"_s);
                       }}});
        QVERIFY(window.FormCreate());
        QCOMPARE(offered, u"boss"_s);
        // The account is added through the store and not by logging in, so the next login is still
        // offered boss.
        addAccount(window.database(), u"aclerk"_s, u"clerkpass"_s, false, false);
    }
    // "aclerk" sorts first in the list; the last login is offered all the same.
    QCOMPARE(offeredAtLogin(dir.path(), u"aclerk"_s, u"clerkpass"_s), u"boss"_s);
    // The logins go boss, then aclerk, then boss. Each login is offered the account of the login
    // before it, so this second call expects aclerk.
    QCOMPARE(offeredAtLogin(dir.path(), u"boss"_s, u"pa55word"_s), u"aclerk"_s);
    // The settings file in the folder must keep the last account name but neither password.
    QFile settings(QDir(dir.path()).filePath(u"quorvel.ini"_s));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray kept = settings.readAll();
    QVERIFY(kept.contains("boss"));
    QVERIFY(!kept.contains("pa55word") && !kept.contains("clerkpass"));
}

// Each row gives a widget's object name on the residents page, the TextLimit it must keep, and the
// caption that limitText puts into its tooltip.
void TestFirstUse::residentInputLengths_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("caption");
    QTest::newRow("name") << u"RzEdit3"_s << TextLimit::name << u"姓名"_s;
    QTest::newRow("mobile") << u"RzEdit6"_s << TextLimit::mobile << u"手机"_s;
    QTest::newRow("department") << u"RzComboBox5"_s << TextLimit::department << u"部门"_s;
    QTest::newRow("identity") << u"rzedit7"_s << TextLimit::identity << u"身份证"_s;
    QTest::newRow("building") << u"RzComboBox1"_s << TextLimit::building << u"楼号"_s;
    QTest::newRow("floor") << u"RzComboBox3"_s << TextLimit::floor << u"楼层"_s;
    QTest::newRow("room") << u"RzComboBox4"_s << TextLimit::room << u"房间"_s;
}

void TestFirstUse::residentInputLengths()
{
    QFETCH(QString, input);
    QFETCH(int, limit);
    QFETCH(QString, caption);
    ResidentsSession s;
    s.start();
    QWidget *widget = s.page->findChild<QWidget *>(input);
    QVERIFY(widget);
    QVERIFY(widget->toolTip().contains(limitText(limit, caption)));
    // The test types five characters past the limit. For a limit of 10 it types fifteen 7s and
    // expects the first ten to stay.
    const QString typed = QString(limit + 5, u'7');
    QString kept;
    // A plain text edit has no maxLength, so it is checked twice: once for typing and once for a
    // paste through insertPlainText. Combo boxes are checked through their line edit.
    if (auto *box = qobject_cast<QPlainTextEdit *>(widget)) {
        box->setFocus();
        QTest::keyClicks(box, typed);
        kept = box->toPlainText();
        // A paste past the end is cut as well.
        box->clear();
        box->insertPlainText(typed);
        QCOMPARE(box->toPlainText().size(), limit);
    } else {
        auto *combo = qobject_cast<QComboBox *>(widget);
        // For an editable combo box the test uses its line edit. Otherwise the widget must itself
        // be a line edit, and QVERIFY fails on anything else.
        QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(widget);
        QVERIFY(edit);
        QTest::keyClicks(edit, typed);
        kept = edit->text();
    }
    QCOMPARE(kept, typed.left(limit));
}

void TestFirstUse::roomDialogInputLengths()
{
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    auto *building = open.dialog->findChild<QComboBox *>(u"louhao"_s);
    // Thirty characters go into the building box, and only TextLimit::building of them may stay.
    QTest::keyClicks(building->lineEdit(), QString(30, u'B'));
    QCOMPARE(building->currentText().size(), TextLimit::building);
    auto *floors = open.dialog->findChild<QLineEdit *>(u"louceng"_s);
    // The floor range is limited by the line edit's maxLength itself.
    QCOMPARE(floors->maxLength(), TextLimit::range);
    // The balloon hint of the range keeps its text.
    QCOMPARE(floors->toolTip(), u"直接输入楼层或1-4模式！"_s);
}

void TestFirstUse::roomDialogStartsAtBuilding()
{
    TestFolder folder;
    OpenRoomDialog open(folder.db());
    auto *building = open.dialog->findChild<QComboBox *>(u"louhao"_s);
    // Focus may sit on the combo box or on the line edit inside it, and either counts as the
    // building.
    QWidget *focus = open.dialog->focusWidget();
    QVERIFY(focus == building || focus == building->lineEdit());
}

void TestFirstUse::nothingToAddKeepsTheDialog()
{
    TestFolder folder;
    // Rooms 1 and 2 already exist, so saving the range 1-2 adds nothing. The message box is
    // answered with 确定, the dialog stays visible with the range still typed, and fjset still holds
    // 2 rows.
    addRoomBlock(folder.db(), u"1"_s, u"1"_s, u"1-2"_s);
    OpenRoomDialog open(folder.db());
    fillRoomDialog(open.dialog.get(), {u"1"_s, u"1"_s, u"1-2"_s, u"2"_s, {}, {}, {}});
    auto seen = answerModal(u"确定"_s);
    open.save();
    QVERIFY(seen->answered);
    QVERIFY(seen->text.contains(u"没有需要添加的房间"_s));
    QVERIFY(open.dialog->isVisible());
    QCOMPARE(open.dialog->findChild<QLineEdit *>(u"fangjianhao"_s)->text(), u"1-2"_s);
    QCOMPARE(scalarInt(folder.db(), u"select count(*) from fjset"_s), 2);
}

void TestFirstUse::untickedCheckOutShowsNothing()
{
    // Unticked, the picker is blank and disabled. Ticking it fills in today. A set date shows as
    // yyyy-MM-dd, and reset blanks the picker again with a zero dateTime.
    CheckedDatePicker picker;
    picker.show();
    QVERIFY(picker.picker()->text().trimmed().isEmpty());
    QVERIFY(!picker.picker()->isEnabled());
    picker.setChecked(true);
    QCOMPARE(picker.picker()->date(), QDate::currentDate());
    QVERIFY(picker.picker()->text().contains(QString::number(QDate::currentDate().year())));
    picker.setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    QCOMPARE(picker.picker()->text(), u"2026-03-01"_s);
    picker.reset();
    QVERIFY(picker.picker()->text().trimmed().isEmpty());
    QVERIFY(isZeroDate(picker.dateTime()));
}

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
