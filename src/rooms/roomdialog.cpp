/*
 * Lays out and drives the room setup dialog: a building combo filled from roomBuildings and left
 * blank, floor, room and bed inputs, the initial reading's date and water and electricity amounts,
 * and one whole-number input per equipment kind. Callers choose the mode and, for an edit, the
 * room id and the setRoom, setReading and setCounts fills before showing. saveClick refuses blank
 * place inputs, then createBatch turns floor and room ranges into a block of new rooms, while
 * saveEdit reads single numbers and rewrites the room of m_roomId. Both fill a RoomDetails through
 * readAmounts and readFields, which stop with a message at the first bad input.
 */
#include "rooms/roomdialog.h"

#include "core/dateformat.h"
#include "core/equipment.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/textlimits.h"
#include "rooms/roomstore.h"
#include "ui/amountedit.h"
#include "ui/datepicker.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"
#include "ui/wholenumberedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A right-aligned 13-point label made without a parent; adding it to a layout gives it the dialog
// as parent.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(yaheiFont(13));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Sets the object name and minimum width and hands the same pointer back, so an input is created
// and set up in one expression.
template <typename Widget> Widget *named(Widget *widget, const char *name, int minimumWidth)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setMinimumWidth(minimumWidth);
    return widget;
}

} // namespace

TForm3::TForm3(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QDialog(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("房间信息设置"));
    setFont(yaheiFont(12));

    auto *heading = new QLabel(QStringLiteral("房间信息初始化编辑"), this);
    heading->setObjectName(QStringLiteral("AALabel1"));
    heading->setFont(yaheiFont(22, true));
    heading->setStyleSheet(QStringLiteral("color: #ff8000;"));
    heading->setAlignment(Qt::AlignCenter);

    m_louhao = named(new QComboBox(this), "louhao", 100);
    m_louhao->setEditable(true);
    m_louhao->setCompleter(nullptr);
    m_louhao->setInsertPolicy(QComboBox::NoInsert);
    m_louceng = named(new QLineEdit(this), "louceng", 110);
    m_louceng->setToolTip(QStringLiteral("直接输入楼层或1-4模式！"));
    m_fangjianhao = named(new QLineEdit(this), "fangjianhao", 110);
    m_fangjianhao->setToolTip(QStringLiteral("直接输入房间号或1-24模式"));
    m_biaopei = named(new QLineEdit(QStringLiteral("2"), this), "biaopei", 90);
    limitInput(m_louhao, TextLimit::building, QStringLiteral("楼号"));
    limitInput(m_louceng, TextLimit::range, QStringLiteral("楼层"));
    limitInput(m_fangjianhao, TextLimit::range, QStringLiteral("房间"));
    m_sfpd = named(new DatePicker(this), "sfpd", 140);
    m_sfpd->setDate(QDate::currentDate());
    m_sf = named(new AmountEdit(this), "sf", 150);
    m_df = named(new AmountEdit(this), "df", 150);

    auto *place = new QGridLayout;
    place->setHorizontalSpacing(6);
    place->setVerticalSpacing(8);
    // Captions and inputs alternate across row 0: caption i in column 2i, its input in 2i+1, so
    // 标配人数 sits in column 6 and its input in column 7.
    QWidget *const row1[] = {m_louhao, m_louceng, m_fangjianhao, m_biaopei};
    const QString captions1[] = {QStringLiteral("楼号"), QStringLiteral("楼层"), QStringLiteral("房间"),
                                 QStringLiteral("标配人数")};
    for (int i = 0; i < 4; ++i) {
        place->addWidget(caption(captions1[i]), 0, 2 * i);
        place->addWidget(row1[i], 0, 2 * i + 1);
    }
    // Row 1 holds nothing and only keeps at least 18 pixels between the place row and the reading
    // rows.
    place->setRowMinimumHeight(1, 18);
    // The date caption and picker span rows 2 and 3, so they stand centred beside the water row
    // and the electricity row stacked at columns 4 to 6.
    place->addWidget(caption(QStringLiteral("初始盘查时间")), 2, 0, 2, 2);
    place->addWidget(m_sfpd, 2, 2, 2, 2, Qt::AlignVCenter);
    place->addWidget(caption(QStringLiteral("水量")), 2, 4);
    place->addWidget(m_sf, 2, 5, 1, 2);
    place->addWidget(caption(QStringLiteral("电量")), 3, 4);
    place->addWidget(m_df, 3, 5, 1, 2);

    auto *group = new QGroupBox(QStringLiteral("房间设备"), this);
    group->setObjectName(QStringLiteral("suiGroupBox1"));
    auto *equipment = new QGridLayout(group);
    equipment->setHorizontalSpacing(6);
    equipment->setVerticalSpacing(14);
    const QList<EquipmentKind> &kinds = equipmentKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        const int column = 2 * (i / 3);
        const int line = i % 3;
        equipment->addWidget(caption(kinds.at(i).caption), line, column);
        auto *count = new WholeNumberEdit(group);
        count->setObjectName(kinds.at(i).field);
        count->setMinimumWidth(80);
        count->setDisplayFormat(QStringLiteral("#"));
        equipment->addWidget(count, line, column + 1);
        m_counts.append(count);
    }

    m_save = named(new QPushButton(QStringLiteral("保 存"), this), "RzBitBtn1", 100);
    // Enter in any input saves, as the form's one action.
    m_save->setDefault(true);
    m_save->setMinimumHeight(34);
    m_exit = named(new QPushButton(QStringLiteral("退 出"), this), "RzBitBtn2", 100);
    m_exit->setMinimumHeight(34);
    // With auto-default off, focusing the exit button does not make it the default, so Enter keeps
    // going to the save button.
    m_save->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, reported([this] { saveClick(); }));
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_save);
    actions->addSpacing(60);
    actions->addWidget(m_exit);
    actions->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 24);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addLayout(place);
    layout->addWidget(group);
    layout->addLayout(actions);
    // The designed size, or what the captions and inputs need where the screen's fonts are larger.
    ensurePolished();
    setFixedSize(layout->sizeHint().expandedTo(QSize(698, 418)));

    // Tab moves through the place inputs, the reading, the equipment counts in kind order, then
    // the two buttons.
    QList<QWidget *> order = {m_louhao, m_louceng, m_fangjianhao, m_biaopei, m_sfpd, m_sf, m_df};
    for (WholeNumberEdit *count : std::as_const(m_counts))
        order.append(count);
    order << m_save << m_exit;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    for (const QString &building : roomBuildings(m_db))
        m_louhao->addItem(building);
    // No building is preselected: the index -1 and the empty edit text leave the combo blank until
    // the operator types or picks one.
    m_louhao->setCurrentIndex(-1);
    m_louhao->setEditText(QString());
}

void TForm3::setMode(Mode mode)
{
    m_mode = mode;
}

void TForm3::setRoomId(int id)
{
    m_roomId = id;
}

void TForm3::setRoom(const QString &louhao, const QString &louceng, const QString &fangjianhao,
                     const QString &biaopei)
{
    m_louhao->setEditText(louhao);
    m_louceng->setText(louceng);
    m_fangjianhao->setText(fangjianhao);
    m_biaopei->setText(biaopei);
}

void TForm3::setReading(const QDateTime &sfpcrq, const QString &sf, const QString &df)
{
    m_sfpd->setDate(sfpcrq.date());
    m_sf->setText(sf);
    m_df->setText(df);
}

void TForm3::setCounts(const QStringList &counts)
{
    // Only as many inputs as both lists have are filled: extra texts are ignored and inputs
    // without a text keep what they show.
    for (int i = 0; i < m_counts.size() && i < counts.size(); ++i)
        m_counts.at(i)->setText(counts.at(i));
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The amounts and counts put into the inputs before the dialog opened go through each input's
    // showFormatted once it is shown.
    m_sf->showFormatted();
    m_df->showFormatted();
    for (WholeNumberEdit *count : std::as_const(m_counts))
        count->showFormatted();
    // The operator starts with the building, the first input of the form.
    m_louhao->setFocus();
}

// readStoredAmount gives no value for a text it cannot read; then the trimmed text is quoted in
// the message and false is returned with amount untouched.
bool TForm3::readAmount(const AmountEdit *input, const QString &caption, QString *amount)
{
    // A blank amount is saved as 0.
    if (const std::optional<QString> parsed = readStoredAmount(input->text())) {
        *amount = parsed->isEmpty() ? QStringLiteral("0") : *parsed;
        return true;
    }
    info(QStringLiteral("%1“%2”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数，例如 12.75）！")
             .arg(caption, input->text().trimmed()),
         this);
    return false;
}

bool TForm3::readAmounts(RoomDetails &details)
{
    // The && stops at the first failure: a bad water amount shows one message and the electricity
    // amount is not read.
    return readAmount(m_sf, QStringLiteral("水量"), &details.sf) &&
           readAmount(m_df, QStringLiteral("电量"), &details.df);
}

// What a new room and an edited one are both given from the form; false (after a message) when a count is
// not a whole number from 0 to maxCount.
bool TForm3::readFields(RoomDetails &details)
{
    const auto refuse = [this](const QString &caption, const QString &text) {
        info(QStringLiteral("%1“%2”不是有效的数量（0 到 %3 的整数）！")
                 .arg(caption, text.trimmed())
                 .arg(maxCount),
             this);
        return false;
    };
    // The bed count is read first; a text readCount refuses gets the general count message, while
    // 0 is refused with its own message.
    const std::optional<int> beds = readCount(m_biaopei->text());
    if (!beds)
        return refuse(QStringLiteral("标配人数"), m_biaopei->text());
    // A room of no beds can never be checked into.
    if (*beds == 0) {
        info(QStringLiteral("标配人数不能为 0，请输入房间的床位数！"), this);
        return false;
    }
    details.louhao = m_louhao->currentText().trimmed();
    details.biaopei = *beds;
    details.readingDate = m_sfpd->dateTime();
    // dateAfterTodayRefusal gives an empty text for an allowed date and the message to show
    // otherwise.
    const QString future = dateAfterTodayRefusal(QStringLiteral("初始盘查时间"), details.readingDate.date());
    if (!future.isEmpty()) {
        info(future, this);
        return false;
    }
    details.operatorName = m_login.account;
    const QList<EquipmentKind> &kinds = equipmentKinds();
    // Counts are read in m_counts order, the kinds' order, so kinds.at(i) names the refused input;
    // the first bad count ends the reading with details partly filled, which the callers then
    // drop.
    for (int i = 0; i < m_counts.size(); ++i) {
        const std::optional<int> count = readCount(m_counts.at(i)->text());
        if (!count)
            return refuse(kinds.at(i).caption, m_counts.at(i)->text());
        details.counts.append(*count);
    }
    return true;
}

void TForm3::saveClick()
{
    // Only presence is checked here; how the floor and room texts are parsed depends on the mode,
    // a range for an add and a single number for an edit.
    if (m_louhao->currentText().trimmed().isEmpty()) {
        info(QStringLiteral("楼号没有输入"), this);
        return;
    }
    if (m_louceng->text().trimmed().isEmpty()) {
        info(QStringLiteral("楼层没有输入"), this);
        return;
    }
    if (m_fangjianhao->text().trimmed().isEmpty()) {
        info(QStringLiteral("房间号没有输入"), this);
        return;
    }
    if (m_biaopei->text().trimmed().isEmpty()) {
        info(QStringLiteral("房间标配人数没有输入"), this);
        return;
    }
    if (m_mode == Mode::Add)
        createBatch();
    else
        saveEdit();
}

// The steps run amounts, ranges, their direction, the other fields, the batch limit, repeated
// numbers, the confirmation and existing rooms, so every refusal comes before createRooms writes.
void TForm3::createBatch()
{
    RoomDetails details;
    if (!readAmounts(details))
        return;
    // Both ranges are read before anything is written.
    const std::optional<NumberRange> floors = readRange(m_louceng->text());
    if (!floors) {
        info(QStringLiteral("楼层“%1”不是有效的楼层或范围（例如 3 或 1-4）").arg(m_louceng->text().trimmed()),
             this);
        return;
    }
    const std::optional<NumberRange> rooms = readRange(m_fangjianhao->text());
    if (!rooms) {
        info(QStringLiteral("房间“%1”不是有效的房间号或范围（例如 5 或 1-24）")
                 .arg(m_fangjianhao->text().trimmed()),
             this);
        return;
    }
    // A range runs from the smaller number to the larger: "3-1" is most likely meant as "1-3".
    const auto backwards = [this](const QString &caption, const QString &typed, const NumberRange &range) {
        info(QStringLiteral("%1“%2”的起点 %3 大于终点 %4，范围应从小到大（例如 %4-%3）！")
                 .arg(caption, typed.trimmed())
                 .arg(range.first)
                 .arg(range.last),
             this);
    };
    // A range like "4-1" is refused with a message suggesting "1-4"; floors are checked before
    // rooms, so only one such message is shown.
    if (floors->first > floors->last) {
        backwards(QStringLiteral("楼层"), m_louceng->text(), *floors);
        return;
    }
    if (rooms->first > rooms->last) {
        backwards(QStringLiteral("房间"), m_fangjianhao->text(), *rooms);
        return;
    }
    if (!readFields(details))
        return;

    // The size is checked against maxBatchRooms before batchRooms builds the list of places.
    const qint64 size = batchSize(*floors, *rooms);
    if (size > maxBatchRooms) {
        info(QStringLiteral("一次最多添加%1间房，这次是%2间，请分批添加！").arg(maxBatchRooms).arg(size),
             this);
        return;
    }
    QList<RoomPlace> places = batchRooms(*floors, *rooms);
    const QString repeat = repeatedRoomNumber(m_db, details.louhao, places);
    // A non-empty text from repeatedRoomNumber is shown as it is and stops the batch before
    // anything is written.
    if (!repeat.isEmpty()) {
        info(repeat, this);
        return;
    }
    // A typo in a range makes thousands of rooms: Enter keeps the inputs to correct them.
    if (size > askBatchRooms &&
        info(QStringLiteral("将在楼号 %1 添加 %2 间房（楼层 %3，房间 %4）。确定要添加这么多房间吗？")
                 .arg(details.louhao)
                 .arg(size)
                 .arg(m_louceng->text().trimmed(), m_fangjianhao->text().trimmed()),
             this, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return;
    const QList<RoomPlace> existing = existingRooms(m_db, details.louhao, places);
    if (!existing.isEmpty()) {
        // Nothing left to add: the operator keeps the inputs to correct them.
        if (info(existingRoomsQuestion(existing, places.size()), this) != InfoAnswer::Ok ||
            existing.size() == places.size())
            return;
        // The rooms already there are dropped so createRooms writes only the rest: 24 places with
        // 4 existing leave 20.
        places.removeIf([&existing](const RoomPlace &place) { return existing.contains(place); });
    }

    // The maximum is one above the place count and is reached only after createRooms returns, so
    // the bar cannot show full while rooms are still written; the empty button text leaves no
    // cancel button.
    QProgressDialog progress(QStringLiteral("正在添加房间……"), QString(), 0, int(places.size()) + 1, this);
    progress.setObjectName(QStringLiteral("roomProgress"));
    progress.setWindowTitle(QStringLiteral("房间信息设置"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setValue(0);
    const qsizetype created =
        createRooms(m_db, details, places, [&progress](qsizetype done) { progress.setValue(int(done)); });
    progress.setValue(progress.maximum());
    // createRooms returns how many rooms it wrote; with 20 places and 18 written, the notice
    // reports 2 skipped and 18 added, and the dialog still closes.
    if (created < places.size())
        notice(QStringLiteral("有%1间房在这期间已由另一个程序添加，没有重复添加；添加了其余%2间。")
                   .arg(places.size() - created)
                   .arg(created),
               this);
    accept();
}

void TForm3::saveEdit()
{
    RoomDetails details;
    if (!readAmounts(details))
        return;
    // One room is edited: a range or a text that is no number would make a room that can never be opened.
    const std::optional<int> floor = readPlaceNumber(m_louceng->text());
    if (!floor) {
        info(QStringLiteral("楼层“%1”不是有效的楼层（修改时只能是一个楼层，例如 3）")
                 .arg(m_louceng->text().trimmed()),
             this);
        return;
    }
    const std::optional<int> room = readPlaceNumber(m_fangjianhao->text());
    if (!room) {
        info(QStringLiteral("房间“%1”不是有效的房间号（修改时只能是一个房间号，例如 5）")
                 .arg(m_fangjianhao->text().trimmed()),
             this);
        return;
    }
    if (!readFields(details))
        return;
    // Written as a new room of the block would be, so "03" and "3" are the same room.
    const QString floorPart = QString::number(*floor);
    // saveRoom gives an empty text on success; any other text is shown and the dialog stays open
    // for the operator to correct the inputs.
    const QString refusal = saveRoom(
        m_db, m_roomId, details, {floorText(floorPart), roomNumberText(floorPart, QString::number(*room))});
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    accept();
}
