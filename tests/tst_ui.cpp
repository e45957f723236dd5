/*
 * Checks shared user-interface helpers without opening the main window. info is answered through
 * answerModal, and its return value depends on the button pressed. xlk_info fills a combo from a
 * table column, with filters given as column and value pairs. CheckedDatePicker moves between the
 * zero date and a real date as its box is ticked.
 */
#include "core/dateformat.h"
#include "core/errors.h"
#include "db/sql.h"
#include "testsupport.h"
#include "ui/datepicker.h"
#include "ui/info.h"
#include "ui/lookupcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void infoAnswers_data();
    void infoAnswers();
    void editableDropDownKeepsItsText();
    void listOnlyDropDownShowsNothingPicked();
    void failedFillKeepsOldItems();
    void checkedPickerNeverShowsZeroDate();
};

void TestUi::infoAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // 确定 makes info return 1 and 取消 makes it return 2.
    QTest::newRow("确定") << QStringLiteral("确定") << 1;
    QTest::newRow("取消") << QStringLiteral("取消") << 2;
}

void TestUi::infoAnswers()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QString caption;
    auto seen = answerModal(button, [&caption](QWidget *box) { caption = box->windowTitle(); });
    QCOMPARE(info(QStringLiteral("请确认要删除！？")), result);
    QCOMPARE(seen->objectName, QStringLiteral("info"));
    QCOMPARE(seen->text, QStringLiteral("请确认要删除！？"));
    QCOMPARE(caption, QStringLiteral("提示信息"));
}

void TestUi::editableDropDownKeepsItsText()
{
    TestFolder folder;
    // The doubled quote stores A's; the same text given as a filter value must still match both
    // rows.
    runChange(folder.db(), QStringLiteral("insert into fjset(louhao, louceng) values('A''s', '1楼')"));
    runChange(folder.db(), QStringLiteral("insert into fjset(louhao, louceng) values('A''s', '10楼')"));
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("typed"));
    QSignalSpy changes(&combo, &QComboBox::currentTextChanged);
    xlk_info(folder.db(), QStringLiteral("fjset"), QStringLiteral("louceng"),
             {{QStringLiteral("louhao"), QStringLiteral("A's")}}, &combo);
    QCOMPARE(combo.count(), 2);
    // 10楼 comes first even though it was inserted second.
    QCOMPARE(combo.itemText(0), QStringLiteral("10楼"));
    QCOMPARE(combo.currentText(), QStringLiteral("typed"));
    // The typed text stays and no text change is signalled while the list is refilled.
    QCOMPARE(changes.count(), 0);
}

void TestUi::listOnlyDropDownShowsNothingPicked()
{
    TestFolder folder;
    runChange(folder.db(), QStringLiteral("insert into fjset(louhao) values('1')"));
    runChange(folder.db(), QStringLiteral("insert into fjset(louhao) values('2')"));
    QComboBox combo;
    combo.addItems({QStringLiteral("old")});
    combo.setCurrentIndex(0);
    xlk_info(folder.db(), QStringLiteral("fjset"), QStringLiteral("louhao"), {}, &combo);
    QCOMPARE(combo.count(), 2);
    // A combo that cannot be edited shows no pick after filling, rather than its first item.
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(combo.currentText().isEmpty());
}

void TestUi::failedFillKeepsOldItems()
{
    TestFolder folder;
    QComboBox combo;
    combo.addItems({QStringLiteral("kept")});
    // A failed query throws DatabaseError before any item is replaced.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, xlk_info(folder.db(), QStringLiteral("nosuchtable"),
                                                     QStringLiteral("louhao"), {}, &combo));
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("kept"));
}

void TestUi::checkedPickerNeverShowsZeroDate()
{
    CheckedDatePicker picker;
    QVERIFY(!picker.isChecked());
    // Unticked, the picker holds the zero date.
    QVERIFY(isZeroDate(picker.dateTime()));
    picker.checkBox()->click();
    QVERIFY(picker.isChecked());
    QCOMPARE(picker.dateTime().date(), QDate::currentDate());

    // A stored date stays when the box is ticked for it.
    picker.reset();
    picker.setDateTime(QDateTime(QDate(2016, 2, 13), QTime(0, 0)));
    picker.setChecked(true);
    QCOMPARE(picker.dateTime().date(), QDate(2016, 2, 13));
    QCOMPARE(formatDate(picker.dateTime()), QStringLiteral("2016-02-13"));
}

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
