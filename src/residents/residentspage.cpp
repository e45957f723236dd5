/*
 * Runs the residents page: a side panel of inputs and buttons beside a grid of resident rows, with
 * lodged and checked-out counts in its footers. A double-click loads a row into the panel and
 * records its id and its stored department, identity number and phone; 修改 writes back only that
 * loaded row, while 保存 adds a new one. Every write ends in afterChange, which empties the panel,
 * refills the drop-downs and the room list, refreshes the changed rows or reloads the list,
 * reselects kept rows and emits occupancyChanged. Writes that may need the operator's consent go
 * through writeAsking.
 */
#include "residents/residentspage.h"

#include "core/dateformat.h"
#include "core/identitynumber.h"
#include "core/text.h"
#include "core/textlimits.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/lodging.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "importing/importdialog.h"
#include "intake/intakedialog.h"
#include "oplog/personaldataguard.h"
#include "report/gridreport.h"
#include "residents/askingwrite.h"
#include "residents/checkoutdialog.h"
#include "residents/frontdeskstore.h"
#include "residents/residentcolumns.h"
#include "residents/residentnames.h"
#include "residents/transferdialog.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"
#include "ui/lookupcombo.h"
#include "ui/roompicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// The print template printClick looks for in m_templateFolder.
const QString templateFileName = QStringLiteral("ryb.apt");

// Makes a new combo box, or restyles the one passed in. The box is editable with no completer and
// no insertion, so a typed text stays in the edit field and never joins the items.
QComboBox *dropDown(QWidget *parent, const char *name, QComboBox *box = nullptr)
{
    if (!box)
        box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    return box;
}

} // namespace

// Both template folders start as the executable's folder. The panel keeps its fixed width, and the
// grid, added with stretch 1, takes the rest.
ResidentsPage::ResidentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh2"), QStringLiteral("DBGridEh1"), parent), m_login(login),
      m_templateFolder(executableFolder()), m_noticeTemplateFolder(executableFolder())
{
    setObjectName(QStringLiteral("residentsPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(buildPanel());
    buildGrid();
    layout->addWidget(m_grid, 1);
}

QWidget *ResidentsPage::buildPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("suiSideChannel1"));
    panel->setFixedWidth(183);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(6);

    auto *caption = new QLabel(QStringLiteral("数据输入"), panel);
    caption->setObjectName(QStringLiteral("panelCaption"));
    caption->setFont(yaheiFont(14, true));
    caption->setStyleSheet(QStringLiteral("color: red;"));
    caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(caption);

    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("RzEdit3"));
    m_sex = dropDown(panel, "rzedit4");
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_sex->setCurrentIndex(-1);
    m_mobile = new QLineEdit(panel);
    m_mobile->setObjectName(QStringLiteral("RzEdit6"));
    m_department = dropDown(panel, "RzComboBox5");
    m_identity = new QPlainTextEdit(panel);
    m_identity->setObjectName(QStringLiteral("rzedit7"));
    m_identity->setFixedHeight(44);
    m_identity->setTabChangesFocus(true);
    // The picker owns the three room boxes; the page keeps them in m_building, m_floor and m_room
    // so it can read and set their texts directly.
    m_picker = new RoomPicker(m_db, RoomPicker::Mode::Editable, panel, QStringLiteral("RzComboBox1"),
                              QStringLiteral("RzComboBox3"), QStringLiteral("RzComboBox4"));
    m_picker->setShowsFreeBeds(true);
    m_building = m_picker->buildingBox();
    m_floor = m_picker->floorBox();
    m_room = m_picker->roomBox();
    m_checkIn = new DatePicker(panel);
    m_checkIn->setObjectName(QStringLiteral("RzDateTimePicker1"));
    m_checkOut = new CheckedDatePicker(panel);
    m_checkOut->setObjectName(QStringLiteral("RzDateTimePicker3"));
    m_checkOut->checkBox()->setObjectName(QStringLiteral("RzDateTimePicker3Check"));

    // Captions and inputs in panel order. Each becomes one line of the grid layout, with the label
    // right-aligned in column 0 and the input in column 1.
    const struct
    {
        const char *label;
        QString caption;
        QWidget *input;
    } rows[] = {
        {"RzLabel3", QStringLiteral("姓名"), m_name},
        {"RzLabel4", QStringLiteral("性别"), m_sex},
        {"RzLabel6", QStringLiteral("手机"), m_mobile},
        {"RzLabel5", QStringLiteral("部门"), m_department},
        {"RzLabel7", QStringLiteral("身份证"), m_identity},
        {"RzLabel1", QStringLiteral("楼号"), m_building},
        {"RzLabel2", QStringLiteral("楼层"), m_floor},
        {"RzLabel8", QStringLiteral("房间"), m_room},
        {"RzLabel9", QStringLiteral("入住时间"), m_checkIn},
        {"RzLabel10", QStringLiteral("退房时间"), m_checkOut},
    };
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(3);
    form->setVerticalSpacing(6);
    int line = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(row.caption, panel);
        label->setObjectName(QString::fromLatin1(row.label));
        label->setFont(yaheiFont(12));
        label->setStyleSheet(row.input == m_checkOut ? QStringLiteral("color: blue;")
                                                     : QStringLiteral("color: black;"));
        row.input->setFont(yaheiFont(12));
        row.input->setStyleSheet(QStringLiteral("color: green;"));
        form->addWidget(label, line, 0, Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(row.input, line, 1);
        ++line;
    }
    form->setColumnStretch(1, 1);
    outer->addLayout(form);
    // Each of the eight text inputs gets its length limit and its caption; the two date pickers
    // get none.
    limitInput(m_name, TextLimit::name, QStringLiteral("姓名"));
    limitInput(m_sex, TextLimit::sex, QStringLiteral("性别"));
    limitInput(m_mobile, TextLimit::mobile, QStringLiteral("手机"));
    limitInput(m_department, TextLimit::department, QStringLiteral("部门"));
    limitInput(m_identity, TextLimit::identity, QStringLiteral("身份证"));
    limitInput(m_building, TextLimit::building, QStringLiteral("楼号"));
    limitInput(m_floor, TextLimit::floor, QStringLiteral("楼层"));
    limitInput(m_room, TextLimit::room, QStringLiteral("房间"));

    auto button = [panel](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(yaheiFont(12, true));
        b->setMinimumHeight(28);
        return b;
    };
    QPushButton *newButton = button("RzBitBtn13", QStringLiteral("新 增"));
    QPushButton *saveButton = button("RzBitBtn3", QStringLiteral("保存"));
    QPushButton *deleteButton = button("RzBitBtn4", QStringLiteral("删除"));
    QPushButton *modifyButton = button("RzBitBtn6", QStringLiteral("修改"));
    QPushButton *printButton = button("RzBitBtn5", QStringLiteral("打印"));
    outer->addSpacing(6);
    outer->addWidget(newButton);
    auto *pair1 = new QHBoxLayout;
    pair1->addWidget(saveButton);
    pair1->addWidget(deleteButton);
    outer->addLayout(pair1);
    auto *pair2 = new QHBoxLayout;
    pair2->addWidget(modifyButton);
    pair2->addWidget(printButton);
    outer->addLayout(pair2);
    QPushButton *excelButton = button("exportExcelButton", QStringLiteral("导出Excel"));
    QPushButton *csvButton = button("exportCsvButton", QStringLiteral("导出CSV"));
    QPushButton *checkOutButton = button("checkOutButton", QStringLiteral("退 房"));
    QPushButton *transferButton = button("transferButton", QStringLiteral("调 房"));
    auto *pair0 = new QHBoxLayout;
    pair0->addWidget(checkOutButton);
    pair0->addWidget(transferButton);
    outer->addLayout(pair0);
    auto *pair3 = new QHBoxLayout;
    pair3->addWidget(excelButton);
    pair3->addWidget(csvButton);
    outer->addLayout(pair3);
    QPushButton *importButton = button("importResidentsButton", QStringLiteral("导入"));
    QPushButton *allocateButton = button("allocateBeds", QStringLiteral("分配床位"));
    auto *pair4 = new QHBoxLayout;
    pair4->addWidget(importButton);
    pair4->addWidget(allocateButton);
    outer->addLayout(pair4);
    outer->addStretch(1);

    connect(newButton, &QPushButton::clicked, this, reported([this] { newClick(); }));
    connect(saveButton, &QPushButton::clicked, this, reported([this] { saveClick(); }));
    connect(deleteButton, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(modifyButton, &QPushButton::clicked, this, reported([this] { modifyClick(); }));
    connect(printButton, &QPushButton::clicked, this, reported([this] { printClick(); }));
    connect(checkOutButton, &QPushButton::clicked, this, reported([this] { checkOutClick(); }));
    connect(transferButton, &QPushButton::clicked, this, reported([this] { transferClick(); }));
    // The exports go to the grid's exporter and carry the title set in buildGrid.
    connect(excelButton, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Xlsx); }));
    connect(csvButton, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Csv); }));
    connect(importButton, &QPushButton::clicked, this, reported([this] { openImport(); }));
    connect(allocateButton, &QPushButton::clicked, this, reported([this] { openIntake(); }));

    return panel;
}

void ResidentsPage::buildGrid()
{
    // Both date fields are held as date-times, which shownCellText, recountCheckedOut and
    // checkOutClick rely on when they call toDateTime.
    m_list->setDateTimeFields({ResidentColumn::ruzhushijian, ResidentColumn::tfsj});
    m_grid->exporter()->setTitle(QStringLiteral("人员信息"));
    m_grid->setColumns({
        GridColumn::of(ResidentColumn::xingming, u"姓名", 73).personalData(PersonalKind::Name),
        GridColumn::of(ResidentColumn::sex, u"性别", 44),
        GridColumn::of(ResidentColumn::moblie, u"手机", 80)
            .fits(u"13800001000")
            .personalData(PersonalKind::Phone),
        GridColumn::of(ResidentColumn::bumen, u"部门", 80),
        GridColumn::of(ResidentColumn::louhao, u"楼号", 66),
        GridColumn::of(ResidentColumn::louceng, u"楼层", 51),
        GridColumn::of(ResidentColumn::fangjianhao, u"房号", 57),
        GridColumn::of(ResidentColumn::chuanghao, u"身份证", 107)
            .fits(u"11010120000101100X")
            .personalData(PersonalKind::IdentityNumber),
        GridColumn::of(ResidentColumn::ruzhushijian, u"入住时间", 80).freeText().fits(u"2026-12-31"),
        GridColumn::of(ResidentColumn::tfsj, u"退房时间", 80).freeText().fits(u"2026-12-31"),
        GridColumn::of(ResidentColumn::dengjiren, u"登记人", 56),
    });
    guardPersonalData(m_grid, m_db, m_login, QStringLiteral("人员信息"));
    // Several rows may be selected: deletion and check-out act on all of them, while a transfer
    // needs exactly one.
    m_grid->setMultiSelect(true);
    // Every cell's text passes through shownCellText, which blanks the check-out date of a lodged
    // resident.
    m_grid->setCellTextHook([this](int sourceRow, int column, const QString &text) {
        return shownCellText(sourceRow, column, text);
    });
    // The footer counts are redone each time the grid emits sumListAfterRecalcAll, so they follow
    // the filter.
    connect(m_grid, &DataGrid::sumListAfterRecalcAll, this, reported([this] { recountCheckedOut(); }));
    connect(m_grid, &DataGrid::rowDoubleClicked, this, reported([this] { onRowDoubleClicked(); }));
}

QString ResidentsPage::listStatement() const
{
    return residentsListStatement();
}

QString ResidentsPage::sliceStatement() const
{
    // Ten years of an office are a million residents: the page opens on the first rows.
    return residentsSliceStatement();
}

void ResidentsPage::opened()
{
    // On opening, the buildings and departments are refilled, check-in is set to today and the
    // check-out picker is reset.
    m_picker->refillBuildings();
    xlk_info(departments(m_db), m_department);
    m_checkIn->setDate(QDate::currentDate());
    m_checkOut->reset();
}

void ResidentsPage::qikong()
{
    // The sex box and both dates stay as they are; callers that need the check-out cleared call
    // m_checkOut->reset() themselves.
    m_name->clear();
    m_mobile->clear();
    m_department->setEditText(QString());
    m_picker->clearTexts();
    m_identity->clear();
    // The panel no longer shows a stored row.
    m_loadedId = 0;
    // An empty snapshot makes newClick judge unsaved input by any non-blank text rather than by
    // comparison.
    m_panelShown.clear();
}

void ResidentsPage::prefillRoom(const LodgingPlace &place)
{
    qikong();
    m_picker->showPlace(place.louhao, place.louceng, place.fangjianhao);
    // The snapshot is taken after the room is placed, so a room set this way does not count, on
    // its own, as unsaved input for 新增.
    m_panelShown = panelTexts();
    m_name->setFocus();
}

void ResidentsPage::refillBuildingsAndDepartments(bool emptyDepartmentsFirst, Refill refill)
{
    // Refill::None touches nothing. Buildings refills the buildings and re-applies the department
    // items already in the box. Any other value loads the departments again from the database.
    if (refill == Refill::None)
        return;
    m_picker->refillBuildings();
    if (refill == Refill::Buildings) {
        // The same items again, so the drop-down ends as a refill leaves it.
        QStringList items;
        for (int i = 0; i < m_department->count(); ++i)
            items << m_department->itemText(i);
        xlk_info(items, m_department);
        return;
    }
    // The typed department text is kept while the items are cleared before the reload.
    if (emptyDepartmentsFirst) {
        const QString text = m_department->currentText();
        m_department->clear();
        m_department->setEditText(text);
    }
    xlk_info(departments(m_db), m_department);
}

ResidentsPage::Refill ResidentsPage::refillAfterWrite(const QString &before, const QString &after) const
{
    // MatchFixedString with MatchCaseSensitive asks for the exact text, case included.
    const bool listed = m_department->findText(after, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    // The department query is skipped only when the department is unchanged and already listed.
    // Example: loaded 财务, saved as 财务 and listed gives Buildings; saved as 后勤 gives
    // BuildingsAndDepartments.
    return before == after && listed ? Refill::Buildings : Refill::BuildingsAndDepartments;
}

QStringList ResidentsPage::panelTexts() const
{
    // The texts 新增 empties (the sex keeps its choice).
    return {m_name->text(),
            m_mobile->text(),
            m_department->currentText(),
            m_identity->toPlainText(),
            m_building->currentText(),
            m_floor->currentText(),
            m_room->currentText()};
}

void ResidentsPage::newClick()
{
    // Typed and not yet saved: 新增 would lose it, so Enter keeps it.
    const QStringList shown = panelTexts();
    // With no snapshot, any non-blank text counts as typed; with one, any difference from it does.
    // Example: after a double-click loads a row, changing only the phone makes typed true.
    const bool typed =
        m_panelShown.isEmpty()
            ? std::any_of(shown.begin(), shown.end(), [](const QString &t) { return !t.trimmed().isEmpty(); })
            : shown != m_panelShown;
    // Only an Ok answer goes on to clear the panel.
    if (typed && info(QStringLiteral("面板上输入的内容还没有保存，新增会清空这些输入。确定要清空吗？"), this,
                      InfoAnswer::Cancel) != InfoAnswer::Ok)
        return;
    qikong();
    // A full refill, with the department items emptied first.
    refillBuildingsAndDepartments(true);
    m_checkOut->reset();
    m_name->setFocus();
}

ResidentInput ResidentsPage::panelInput() const
{
    ResidentInput input;
    input.xingming = m_name->text();
    input.sex = m_sex->currentText();
    input.moblie = m_mobile->text();
    input.bumen = m_department->currentText();
    input.chuanghao = m_identity->toPlainText();
    input.louhao = m_building->currentText();
    input.louceng = m_floor->currentText();
    input.fangjianhao = m_room->currentText();
    input.ruzhushijian = m_checkIn->dateTime();
    // tfsj is read even when the box is unticked; checkedOut says whether it applies.
    input.checkedOut = m_checkOut->isChecked();
    input.tfsj = m_checkOut->dateTime();
    return input;
}

void ResidentsPage::openImport()
{
    ImportDialog dialog(residentImportKind(m_db, m_login.account, m_noticeTemplateFolder), this);
    connect(&dialog, &ImportDialog::imported, this,
            reported([this] { afterChange(Refill::BuildingsAndDepartments, false, {}); }));
    dialog.exec();
}

void ResidentsPage::openIntake()
{
    IntakeDialog dialog(m_db, m_login.account, this);
    dialog.setNoticeTemplateFolder(m_noticeTemplateFolder);
    // Committed intake is handled like an import: a full reload and a full refill.
    connect(&dialog, &IntakeDialog::committed, this,
            reported([this] { afterChange(Refill::BuildingsAndDepartments, false, {}); }));
    dialog.exec();
}

void ResidentsPage::afterChange(Refill refill, bool emptyDepartmentsFirst, const QList<int> &changedIds,
                                const QList<int> &keptIds)
{
    // The panel is emptied first, which also clears m_loadedId, so after any write 修改 needs a
    // fresh double-click.
    qikong();
    refillBuildingsAndDepartments(emptyDepartmentsFirst, refill);
    m_checkOut->reset();
    // The free beds shown in the room list changed.
    m_picker->refillRooms();
    // With no ids the whole list reloads. With ids, only those rows are fetched again through
    // residentRowStatement, matched on the id column.
    if (changedIds.isEmpty()) {
        reloadList();
    } else {
        ensureOpen(m_db);
        m_list->refreshRows(m_db, ResidentColumn::id, QList<qint64>(changedIds.begin(), changedIds.end()),
                            residentRowStatement());
    }
    // Rows to keep selected are found again by id after the refresh; an id no longer in the list
    // is skipped.
    if (!keptIds.isEmpty()) {
        QList<int> rows;
        for (int id : keptIds)
            if (const int row = m_list->rowWithKey(ResidentColumn::id, id); row >= 0)
                rows << row;
        m_grid->selectSourceRows(rows);
    }
    // Emitted after every write, imports and deletions included.
    emit occupancyChanged();
}

int ResidentsPage::writeAsking(const std::function<ResidentResult(ResidentConsent)> &write, QWidget *parent)
{
    // With no parent given the question belongs to the page; a transfer passes its dialog so the
    // question opens over it.
    return ::writeAsking(write, parent ? parent : this);
}

bool ResidentsPage::identityNumberAccepted(const QString &number, const QString &stored)
{
    // A number kept as it was stored is not asked about at every correction.
    if (trimBlanks(number) == trimBlanks(stored))
        return true;
    // An empty doubt means identityNumberDoubt found nothing to question; otherwise the operator
    // may still choose to save.
    const QString doubt = identityNumberDoubt(number);
    return doubt.isEmpty() ||
           info(doubt + QStringLiteral("\n仍要按此保存吗？"), this, InfoAnswer::Cancel) == InfoAnswer::Ok;
}

void ResidentsPage::saveClick()
{
    const ResidentInput input = panelInput();
    if (!identityNumberAccepted(input.chuanghao))
        return;
    const int id = writeAsking(
        [&](ResidentConsent consent) { return saveResident(m_db, input, m_login.account, consent); });
    // An id of 0 stops here without touching the panel, so the typed input stays for another try.
    if (id == 0)
        return;
    // Departments are stored trimmed.
    const QString department = input.trimmed().bumen;
    // The same department on both sides, so refillAfterWrite only checks whether the box lists it
    // and a new department brings a full refill. The new row is refreshed by id but not selected.
    afterChange(refillAfterWrite(department, department), true, {id});
}

void ResidentsPage::modifyClick()
{
    // Only the row the operator loaded is overwritten, never whichever row happens to be current.
    if (m_loadedId == 0) {
        info(QStringLiteral("请先双击要修改的人员记录！"), this);
        return;
    }
    ResidentInput input = panelInput();
    // Masked values left as loaded stay as stored: the operator never saw them.
    if (input.chuanghao == m_grid->personalText(ResidentColumn::chuanghao, m_loadedIdentity))
        input.chuanghao = m_loadedIdentity;
    if (input.moblie == m_grid->personalText(ResidentColumn::moblie, m_loadedMobile))
        input.moblie = m_loadedMobile;
    if (!identityNumberAccepted(input.chuanghao, m_loadedIdentity))
        return;
    // Any non-zero result from writeAsking counts as written.
    if (!writeAsking([&](ResidentConsent consent) {
            return modifyResident(m_db, m_loadedId, input, m_login.account, consent);
        }))
        return;
    const int id = m_loadedId;
    // The department is compared with the one loaded with the row, so a changed department refills
    // the department list. The row is refreshed and stays selected.
    afterChange(refillAfterWrite(m_loadedDepartment, input.trimmed().bumen), false, {id}, {id});
}

void ResidentsPage::deleteClick()
{
    const QList<int> rows = m_grid->selectedSourceRows();
    // The question names who goes: one by name, several counted and named; an empty list asks as ever.
    QString question = QStringLiteral("请确认要删除！？");
    if (rows.size() > 1)
        question = QStringLiteral("请确认要删除选中的%1人（%2）！？")
                       .arg(rows.size())
                       .arg(namesPreview(namesOf(rows)));
    else if (rows.size() == 1)
        question = QStringLiteral("请确认要删除“%1”！？").arg(namesOf(rows).value(0));
    const QStringList questions{question};
    // Nothing is deleted unless confirmDelete, given whether the login may delete, returns true.
    if (!confirmDelete(m_login.mayDelete(), this, questions))
        return;
    // The ids come from the same selection as the names in the question.
    const QList<int> ids = selectedIds();
    deleteResidents(m_db, ids, m_login.account);
    // No drop-down refill after a deletion; only the deleted ids are refreshed.
    afterChange(Refill::None, false, ids);
}

QList<int> ResidentsPage::selectedIds() const
{
    QList<int> ids;
    for (int row : m_grid->selectedSourceRows())
        ids << m_list->value(row, ResidentColumn::id).toInt();
    return ids;
}

QStringList ResidentsPage::namesOf(const QList<int> &sourceRows) const
{
    QStringList names;
    for (int row : sourceRows)
        names << m_list->text(row, ResidentColumn::xingming);
    return names;
}

void ResidentsPage::checkOutClick()
{
    const QList<int> rows = m_grid->selectedSourceRows();
    if (rows.isEmpty()) {
        info(QStringLiteral("请先选择要退房的人员！"), this);
        return;
    }
    QList<int> lodgedRows;
    QList<int> outRows;
    for (int row : rows)
        (!isCheckedOut(m_list->value(row, ResidentColumn::tfsj).toDateTime()) ? lodgedRows : outRows) << row;
    // When every selected resident is already out, the operator is told and no dialog opens.
    if (lodgedRows.isEmpty()) {
        info(QStringLiteral("所选人员都已退房：%1").arg(namesPreview(namesOf(outRows))), this);
        return;
    }
    // The ids cover every selected row, including those already out; the store reports those back
    // in result.alreadyOut.
    const QList<int> ids = selectedIds();
    CheckOutResult result;
    CheckOutDialog dialog(
        checkOutQuestion(namesOf(lodgedRows), namesOf(outRows)),
        [&](const QDateTime &when) {
            const QString future = dateAfterTodayRefusal(QStringLiteral("退房时间"), when.date());
            if (!future.isEmpty())
                return future;
            result = checkOutResidents(m_db, ids, when, m_login.account);
            return result.refused() ? QStringLiteral("退房时间不能早于入住时间！（%1）")
                                          .arg(namesPreview(result.checkInLater))
                                    : QString();
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The store's own result decides: when none was checked out, the operator is told and nothing
    // is refreshed.
    if (result.checkedOut.isEmpty()) {
        info(QStringLiteral("所选人员都已退房：%1").arg(namesPreview(result.alreadyOut)), this);
        return;
    }
    // Every selected row is refreshed and stays selected.
    afterChange(Refill::None, false, ids, ids);
}

void ResidentsPage::transferClick()
{
    const QList<int> rows = m_grid->selectedSourceRows();
    if (rows.size() != 1) {
        info(rows.isEmpty() ? QStringLiteral("请先选择要调房的人员！")
                            : QStringLiteral("调房一次只能选择一位人员！"),
             this);
        return;
    }
    const int row = rows.first();
    // A checked-out resident is refused before the dialog opens, with the store's NotLodged
    // message.
    if (isCheckedOut(m_list->value(row, ResidentColumn::tfsj).toDateTime())) {
        info(refusalMessage(ResidentRefusal::NotLodged), this);
        return;
    }
    const int id = m_list->value(row, ResidentColumn::id).toInt();
    auto text = [&](const QString &field) { return m_list->text(row, field); };
    // Null while the TransferDialog is being built and set right after. The callback reads it when
    // called, and by exec it points at the transfer dialog.
    TransferDialog *dialog = nullptr;
    TransferDialog transfer(
        m_db, text(ResidentColumn::xingming),
        {text(ResidentColumn::louhao), text(ResidentColumn::louceng), text(ResidentColumn::fangjianhao)},
        [&](const LodgingPlace &target) {
            return writeAsking(
                       [&](ResidentConsent consent) {
                           return transferResident(m_db, id, target, m_login.account, consent);
                       },
                       dialog) != 0;
        },
        this);
    dialog = &transfer;
    if (transfer.exec() != QDialog::Accepted)
        return;
    // A move keeps the resident's department.
    afterChange(Refill::Buildings, false, {id}, {id});
}

void ResidentsPage::onRowDoubleClicked()
{
    const int row = m_grid->currentSourceRow();
    if (row < 0)
        return;
    auto text = [&](const QString &field) { return m_list->text(row, field); };
    m_name->setText(text(ResidentColumn::xingming));
    m_sex->setEditText(text(ResidentColumn::sex));
    // Phone and identity number show as the grid's personalText renders them. The stored values
    // are kept in m_loadedMobile and m_loadedIdentity so modifyClick can tell an untouched
    // rendered text from an edit.
    m_mobile->setText(m_grid->personalText(ResidentColumn::moblie, text(ResidentColumn::moblie)));
    m_department->setEditText(text(ResidentColumn::bumen));
    m_building->setEditText(text(ResidentColumn::louhao));
    m_floor->setEditText(text(ResidentColumn::louceng));
    m_room->setEditText(text(ResidentColumn::fangjianhao));
    m_identity->setPlainText(
        m_grid->personalText(ResidentColumn::chuanghao, text(ResidentColumn::chuanghao)));
    m_checkIn->setDate(m_list->value(row, ResidentColumn::ruzhushijian).toDateTime().date());
    const QDateTime checkOut = m_list->value(row, ResidentColumn::tfsj).toDateTime();
    // For a lodged resident the check-out picker is reset rather than set to the zero date.
    if (isCheckedOut(checkOut)) {
        m_checkOut->setChecked(true);
        m_checkOut->setDateTime(checkOut);
    } else {
        m_checkOut->reset();
    }
    // The key and stored values that modifyClick writes against and compares with.
    m_loadedId = m_list->value(row, ResidentColumn::id).toInt();
    m_loadedDepartment = m_list->value(row, ResidentColumn::bumen).toString();
    m_loadedIdentity = m_list->value(row, ResidentColumn::chuanghao).toString();
    m_loadedMobile = m_list->value(row, ResidentColumn::moblie).toString();
    // Buildings, floors and rooms are refilled in that order after the texts are set, through the
    // same handlers a choice in the panel would use.
    m_picker->refillBuildings();
    onBuildingChosen();
    onFloorChosen();
    xlk_info(departments(m_db), m_department);
    // Taken last, after the refills, so 新增 asks only when the operator has changed something since
    // loading.
    m_panelShown = panelTexts();
}

QString ResidentsPage::shownCellText(int sourceRow, int column, const QString &text) const
{
    // A lodged resident's check-out date reads as the zero date: its cell stays empty.
    if (column == m_grid->columnOf(ResidentColumn::tfsj) &&
        !isCheckedOut(m_list->value(sourceRow, ResidentColumn::tfsj).toDateTime()))
        return QString();
    return text;
}

void ResidentsPage::recountCheckedOut()
{
    // Over the rows the grid shows, by the one rule of a check-out: a filter keystroke asks no database.
    // 入住 counts those still lodged, 退房人数 the others.
    const int field = m_list->fieldIndex(ResidentColumn::tfsj);
    int shown = 0;
    int checkedOut = 0;
    m_grid->forEachShownRow([&](int row) {
        ++shown;
        // When tfsj is missing from m_list (index -1), every shown row counts as lodged.
        if (field >= 0 && isCheckedOut(m_list->cell(row, field).toDateTime()))
            ++checkedOut;
    });
    // Example: 10 shown rows, 3 of them with a check-out date, give 入住：7人 and 退房人数:3.
    m_grid->setFooterText(m_grid->columnOf(ResidentColumn::ruzhushijian),
                          QStringLiteral("入住：%1人").arg(shown - checkedOut));
    m_grid->setFooterText(m_grid->columnOf(ResidentColumn::tfsj),
                          QStringLiteral("退房人数:") + QString::number(checkedOut));
}

void ResidentsPage::onBuildingChosen()
{
    // Refills the picker's floor list; onRowDoubleClicked calls this after setting the room texts.
    m_picker->refillFloors();
}

void ResidentsPage::onFloorChosen()
{
    // Refills the picker's room list for the building and floor now shown.
    m_picker->refillRooms();
}

void ResidentsPage::printClick()
{
    // Prints the rows the grid shows, with the ryb.apt template from m_templateFolder.
    printShownRows(*m_grid, m_templateFolder, templateFileName, this);
}
