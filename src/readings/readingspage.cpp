/*
 * Runs the readings page: a side form picks a room through cascading building, floor and room
 * boxes and takes meter values, quantities, charges and a date, and the grid lists the readings
 * with totals, to print or export. MeterInputs owns the meter fields and fills the quantities and
 * charges it is given; roomChosen passes it the room and m_loadedId. A double-click sets
 * m_loadedId, 修改 stores the form over that reading, and afterChange resets m_loadedId to 0 after
 * each stored change, so a further 修改 needs a new double-click.
 */
#include "readings/readingspage.h"

#include "core/text.h"
#include "db/connection.h"
#include "db/lookup.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "readings/meterinputs.h"
#include "readings/meterstore.h"
#include "readings/readingcolumns.h"
#include "readings/readingstore.h"
#include "report/gridreport.h"
#include "ui/datepicker.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/roompicker.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *amountEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The meter columns are included only when withMeters, as readingsListStatement selects sbds and
// dbds only then; the grid and the statement must agree on the flag.
QList<GridColumn> readingColumns(bool withMeters)
{
    QList<GridColumn> columns = {
        GridColumn::of(ReadingColumn::louhao, u"楼号", 60),
        GridColumn::of(ReadingColumn::louceng, u"楼层", 60),
        GridColumn::of(ReadingColumn::fangjianhao, u"房号", 60),
        GridColumn::of(ReadingColumn::sfpcrq, u"盘查日期", 90),
    };
    // The meters' values after the date, when the file has them.
    if (withMeters)
        columns << GridColumn::of(ReadingColumn::sbds, u"水表读数", 80).format(u"0.##").blankWhenNull()
                << GridColumn::of(ReadingColumn::dbds, u"电表读数", 80).format(u"0.##").blankWhenNull();
    columns << QList<GridColumn>{
        // Quantities and money keep their decimals: 25.50 is never shown as 26.
        GridColumn::of(ReadingColumn::sf, u"水量", 80).format(u"0.##").sum(u"0.##"),
        GridColumn::of(ReadingColumn::df, u"电量", 80).format(u"0.##").sum(u"0.##"),
        GridColumn::of(ReadingColumn::shuifeijine, u"水费金额", 80).format(u"￥0.00").sum(u"￥0.00"),
        GridColumn::of(ReadingColumn::dianfeijine, u"电费金额", 80).format(u"￥0.00").sum(u"￥0.00"),
        GridColumn::of(ReadingColumn::csbz, u"标识", 60),
        GridColumn::of(ReadingColumn::czy, u"操作人", 70),
    };
    return columns;
}

} // namespace

ReadingsPage::ReadingsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh5"), QStringLiteral("DBGridEh4"), parent), m_login(login)
{
    setObjectName(QStringLiteral("readingsPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildInputPanel());

    m_list->setDateTimeFields({ReadingColumn::sfpcrq});
    // Starts without meter columns, matching m_listHasMeters being false; reloadList adds them
    // once the file has the columns.
    m_grid->setColumns(readingColumns(false));
    m_grid->exporter()->setTitle(QStringLiteral("水费电费信息"));
    m_print = new GridPrint(m_grid, QStringLiteral("sdf.apt"), this);
    m_grid->addAction(m_print->action());
    layout->addWidget(m_grid, 1);

    connect(m_save, &QPushButton::clicked, this, reported([this] { saveClick(); }));
    connect(m_delete, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(m_room, &QComboBox::currentIndexChanged, this, reported([this] { roomChosen(); }));
    connect(m_modify, &QPushButton::clicked, this, reported([this] { modifyClick(); }));
    connect(m_grid, &DataGrid::rowDoubleClicked, this, reported([this] { onRowDoubleClicked(); }));
}

QWidget *ReadingsPage::buildInputPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("数据输入"), this);
    panel->setObjectName(QStringLiteral("suiSideChannel2"));
    panel->setFont(yaheiFont(12));
    panel->setFixedWidth(200);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_picker = new RoomPicker(m_db, RoomPicker::Mode::ListOnly, panel, QStringLiteral("RzComboBox2"),
                              QStringLiteral("RzComboBox6"), QStringLiteral("RzComboBox7"));
    m_building = m_picker->buildingBox();
    m_floor = m_picker->floorBox();
    m_room = m_picker->roomBox();
    m_water = amountEdit(panel, "RzEdit1");
    m_electricity = amountEdit(panel, "RzEdit2");
    m_waterCharge = amountEdit(panel, "RzEdit10");
    m_electricityCharge = amountEdit(panel, "RzEdit11");
    // MeterInputs gets the four amount fields so it can fill quantities and charges; it makes its
    // own meter fields and last-reading line, which the rows below place in the form.
    m_meters = new MeterInputs(m_db, panel, {m_water, m_electricity, m_waterCharge, m_electricityCharge});
    m_date = new DatePicker(panel);
    m_date->setObjectName(QStringLiteral("RzDateTimePicker2"));
    form->addRow(QStringLiteral("楼号"), m_building);
    form->addRow(QStringLiteral("楼层"), m_floor);
    form->addRow(QStringLiteral("房间"), m_room);
    form->addRow(m_meters->lastReadingLine());
    form->addRow(QStringLiteral("水表读数"), m_meters->waterMeter());
    form->addRow(QStringLiteral("电表读数"), m_meters->electricityMeter());
    form->addRow(QStringLiteral("水量"), m_water);
    form->addRow(QStringLiteral("电量"), m_electricity);
    form->addRow(QStringLiteral("水费金额"), m_waterCharge);
    form->addRow(QStringLiteral("电费金额"), m_electricityCharge);
    form->addRow(QStringLiteral("盘查日期"), m_date);

    m_save = new QPushButton(QStringLiteral("保存"), panel);
    m_save->setObjectName(QStringLiteral("RzBitBtn9"));
    m_delete = new QPushButton(QStringLiteral("删除"), panel);
    m_delete->setObjectName(QStringLiteral("RzBitBtn10"));
    m_modify = new QPushButton(QStringLiteral("修改"), panel);
    m_modify->setObjectName(QStringLiteral("modifyReading"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);

    auto *printButton = new QPushButton(QStringLiteral("打印"), panel);
    printButton->setObjectName(QStringLiteral("printButton"));
    auto *excelButton = new QPushButton(QStringLiteral("导出Excel"), panel);
    excelButton->setObjectName(QStringLiteral("exportExcelButton"));
    auto *csvButton = new QPushButton(QStringLiteral("导出CSV"), panel);
    csvButton->setObjectName(QStringLiteral("exportCsvButton"));
    auto *exports = new QHBoxLayout;
    exports->addWidget(excelButton);
    exports->addWidget(csvButton);
    connect(printButton, &QPushButton::clicked, this, reported([this] { m_print->print(); }));
    connect(excelButton, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Xlsx); }));
    connect(csvButton, &QPushButton::clicked, this,
            reported([this] { m_grid->exporter()->exportFile(ExportFormat::Csv); }));

    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addWidget(printButton);
    column->addLayout(exports);
    column->addStretch(1);
    return panel;
}

QString ReadingsPage::listStatement() const
{
    return readingsListStatement(m_listHasMeters);
}

void ReadingsPage::opened()
{
    refillBuildings();
    m_date->setDate(QDate::currentDate());
}

void ReadingsPage::reloadList()
{
    ensureOpen(m_db);
    // Checked on each reload, because storing a reading with a meter value can add the columns.
    // The grid columns are reset only when the flag changes, before ListPage::reloadList runs, so
    // listStatement and the columns agree.
    const bool withMeters = hasMeterColumns(m_db);
    if (withMeters != m_listHasMeters) {
        m_listHasMeters = withMeters;
        m_grid->setColumns(readingColumns(withMeters));
    }
    ListPage::reloadList();
}

void ReadingsPage::refillBuildings()
{
    m_picker->refillBuildings();
}

void ReadingsPage::saveClick()
{
    store(0);
}

void ReadingsPage::modifyClick()
{
    // Only the reading the operator loaded is overwritten, never whichever row happens to be current.
    if (m_loadedId == 0) {
        info(QStringLiteral("请先双击要修改的水电记录！"), this);
        return;
    }
    store(m_loadedId);
}

// correcting 0 stores a new reading through addReading; any other value is the id updateReading
// writes over.
void ReadingsPage::store(int correcting)
{
    const QString missing =
        missingRoomPart(m_building->currentText(), m_floor->currentText(), m_room->currentText());
    if (!missing.isEmpty()) {
        info(missing, this);
        return;
    }
    // Meter values typed but not yet turned into quantities by Enter are applied here; false means
    // the operator chose to retype a meter that went back, so nothing is stored.
    if (!m_meters->fillFromTypedMeters())
        return;
    // An untouched amount counts as 0; a text of blanks is left as typed.
    for (QLineEdit *edit : {m_water, m_electricity, m_waterCharge, m_electricityCharge})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));

    ReadingInput input;
    input.louhao = m_building->currentText();
    input.louceng = m_floor->currentText();
    input.fangjianhao = m_room->currentText();
    input.sf = m_water->text();
    input.df = m_electricity->text();
    input.shuifeijine = m_waterCharge->text();
    input.dianfeijine = m_electricityCharge->text();
    input.sfpcrq = m_date->dateTime();
    input.czy = m_login.account;
    input.sbds = m_meters->waterMeter()->text();
    input.dbds = m_meters->electricityMeter()->text();
    // A non-empty text is a refusal: it is shown and the form keeps its values for another try.
    const QString refusal = correcting ? updateReading(m_db, correcting, input) : addReading(m_db, input);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    afterChange();
}

void ReadingsPage::afterChange()
{
    // Reset first, so a later 修改 cannot overwrite the reading just stored.
    m_loadedId = 0;
    reloadList();
    refillBuildings();
    for (QLineEdit *edit : {m_water, m_electricity, m_waterCharge, m_electricityCharge})
        edit->clear();
    m_meters->clearMeters();
    // Clearing the room box takes its index to -1, which through currentIndexChanged makes
    // roomChosen clear the meter part's room.
    m_room->clear();
    emit readingsChanged();
}

void ReadingsPage::deleteClick()
{
    // Nothing is deleted unless confirmDelete agrees, given whether the login may delete.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    // Only the grid's current row is deleted; with none (-1) the list is still reloaded.
    const int row = m_grid->currentSourceRow();
    if (row >= 0)
        deleteReading(m_db, sqlInt(m_list->value(row, ReadingColumn::id)), m_login.account);
    ensureOpen(m_db);
    reloadList();
    refillBuildings();
    emit readingsChanged();
}

void ReadingsPage::roomChosen()
{
    // An index of -1 (the room box emptied) leaves the meter part with no room.
    if (m_room->currentIndex() < 0) {
        m_meters->setRoom(std::nullopt);
        return;
    }
    // A name findRoom does not find comes back as nullopt, meaning no room. m_loadedId, 0 unless a
    // reading was double-clicked, limits the last reading to the readings before the loaded one.
    m_meters->setRoom(findRoom(m_db, trimBlanks(m_building->currentText()),
                               trimBlanks(m_floor->currentText()), trimBlanks(m_room->currentText())),
                      m_loadedId);
}

void ReadingsPage::onRowDoubleClicked()
{
    const int row = m_grid->currentSourceRow();
    if (row < 0)
        return;
    auto text = [&](const QString &field) { return m_list->text(row, field); };
    // Set before the boxes change, so the roomChosen calls they trigger already count only the
    // readings before this one.
    m_loadedId = sqlInt(m_list->value(row, ReadingColumn::id));
    // Through the cascade, as the operator picks; the room's pick then shows the readings before this one.
    m_building->setCurrentIndex(m_building->findText(text(ReadingColumn::louhao)));
    m_floor->setCurrentIndex(m_floor->findText(text(ReadingColumn::louceng)));
    m_room->setCurrentIndex(m_room->findText(text(ReadingColumn::fangjianhao)));
    // Called directly as well: picking the room that is already current emits no index change, and
    // the last-reading line would keep its earlier state.
    roomChosen();
    // The amounts are set after the room. A list without meter columns leaves the meter fields
    // empty.
    m_water->setText(text(ReadingColumn::sf));
    m_electricity->setText(text(ReadingColumn::df));
    m_waterCharge->setText(text(ReadingColumn::shuifeijine));
    m_electricityCharge->setText(text(ReadingColumn::dianfeijine));
    m_meters->waterMeter()->setText(m_listHasMeters ? text(ReadingColumn::sbds) : QString());
    m_meters->electricityMeter()->setText(m_listHasMeters ? text(ReadingColumn::dbds) : QString());
    // Only the date is taken; checkReading stores it at midnight in any case.
    m_date->setDate(m_list->value(row, ReadingColumn::sfpcrq).toDateTime().date());
}
