/*
 * Builds the rooms panel: a grid filled from roomsListStatement, above which a row of buttons runs
 * one handler each through reported. Adding and modifying both go through fjsz, which opens TForm3
 * modally and then reloads the list and emits roomsChanged. Deleting checks each selected room for
 * a refusal before asking, then hands the ids to deleteRoom or deleteRooms. Wiping all data backs
 * the file up first unless the database is a server one, and reopens the connection afterwards.
 */
#include "rooms/roomlistpanel.h"

#include "backup/backupflow.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/gridexporter.h"
#include "grid/memtable.h"
#include "importing/importdialog.h"
#include "rooms/roomcolumns.h"
#include "rooms/roomdialog.h"
#include "rooms/roomstore.h"
#include "rooms/wipestore.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

// m_login is kept as a reference, so the LoginState passed in must outlive the panel.
RoomListPanel::RoomListPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("MemTableEh3"), QStringLiteral("DBGridEh3"), parent), m_login(login)
{
    setObjectName(QStringLiteral("roomListPanel"));

    // The RoomColumn keys must match the column aliases that roomsListStatement selects. The room
    // number column carries a count footer and the bed column a sum footer, each with the text
    // given here.
    m_grid->setColumns({
        GridColumn::of(RoomColumn::louhao, u"楼号", 100),
        GridColumn::of(RoomColumn::louceng, u"楼层", 100),
        GridColumn::of(RoomColumn::fangjianhao, u"房间号", 100).count(u"合计:0间房"),
        GridColumn::of(RoomColumn::biaopei, u"标配人数", 100).sum(u"合计:0个床位"),
        GridColumn::of(RoomColumn::sf, u"总水量", 135).format(u"0.##"),
        GridColumn::of(RoomColumn::df, u"总电量", 89).format(u"0.##"),
    });
    m_grid->exporter()->setTitle(QStringLiteral("房间设置"));
    // Buildings, floors and rooms in natural order (1楼 before 10楼), as the office counts them.
    m_grid->setSortColumns({{m_grid->columnOf(RoomColumn::louhao), Qt::AscendingOrder},
                            {m_grid->columnOf(RoomColumn::louceng), Qt::AscendingOrder},
                            {m_grid->columnOf(RoomColumn::fangjianhao), Qt::AscendingOrder}});
    // Several rooms (Ctrl/Shift-click) go in one 删除; a block made by mistake need not go one by one.
    m_grid->setMultiSelect(true);
    // A double-click takes the same path as 修改, including modifyClick's return when there is no
    // current row.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, reported([this] { modifyClick(); }));

    auto *frame = new QGroupBox(QStringLiteral("房间设置"), this);
    frame->setObjectName(QStringLiteral("suiTitlePanel1"));
    frame->setFont(yaheiFont(13, true));
    auto *buttons = new QHBoxLayout;
    // Each entry gives a button its object name, caption and handler. Buttons are added in table
    // order, so this order is their order from left to right.
    const struct
    {
        const char *name;
        QString caption;
        void (RoomListPanel::*handler)();
    } actions[] = {
        {"RzBitBtn1", QStringLiteral("添加"), &RoomListPanel::addClick},
        {"RzBitBtn8", QStringLiteral("修改"), &RoomListPanel::modifyClick},
        {"RzBitBtn2", QStringLiteral("删除"), &RoomListPanel::deleteClick},
        {"RzBitBtn11", QStringLiteral("删除全部数据"), &RoomListPanel::deleteAllClick},
        {"exportExcelButton", QStringLiteral("导出Excel"), &RoomListPanel::exportExcel},
        {"exportCsvButton", QStringLiteral("导出CSV"), &RoomListPanel::exportCsv},
        {"importRoomsButton", QStringLiteral("导入"), &RoomListPanel::openImport},
    };
    for (const auto &a : actions) {
        auto *button = new QPushButton(a.caption, frame);
        button->setObjectName(QString::fromLatin1(a.name));
        button->setFont(yaheiFont(12));
        // Off, so a focused button does not also become the default button that Enter presses.
        button->setAutoDefault(false);
        // The member pointer is copied into a local, so the lambda holds it by value and not
        // through the loop's reference.
        const auto handler = a.handler;
        connect(button, &QPushButton::clicked, this, reported([this, handler] { (this->*handler)(); }));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto *inner = new QVBoxLayout(frame);
    inner->addLayout(buttons);
    // Stretch 1 gives the grid all the height the button row leaves.
    inner->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

QString RoomListPanel::listStatement() const
{
    return roomsListStatement();
}

// Add mode is called with id 0 and shows an empty dialog. Edit mode fills the dialog from the
// grid's current source row, so callers must pass the id of that same row, as modifyClick does.
// Whatever the dialog returns, even on cancel, the list is reloaded and roomsChanged is emitted.
void RoomListPanel::fjsz(TForm3::Mode mode, int id)
{
    auto dialog = std::make_unique<TForm3>(m_db, m_login, window());
    dialog->setMode(mode);
    dialog->setRoomId(id);
    if (mode == TForm3::Mode::Edit) {
        const int row = m_grid->currentSourceRow();
        const QString louceng = m_list->text(row, RoomColumn::louceng);
        const QString number = m_list->text(row, RoomColumn::fangjianhao);
        // readRoomInput gives no value when the stored number is not the floor followed by digits.
        // The message is then shown and the dialog is dropped without being opened, so nothing is
        // reloaded.
        const std::optional<QString> room = readRoomInput(louceng, number);
        if (!room) {
            info(QStringLiteral("房间号“%1”不是有效的房间号（楼层后接数字，例如 305），无法修改！")
                     .arg(number),
                 this);
            return;
        }
        dialog->setRoom(m_list->text(row, RoomColumn::louhao), floorInput(louceng), *room,
                        m_list->text(row, RoomColumn::biaopei));
        // The reading and the equipment counts come from the database by id, not from the grid.
        // Each one is filled in only when a row for it exists.
        const StoredRoomExtras extras = storedRoomExtras(m_db, QString::number(id));
        if (extras.hasReading)
            dialog->setReading(extras.readingDate, extras.sf, extras.df);
        if (extras.hasEquipment)
            dialog->setCounts(extras.counts);
    }
    dialog->exec();
    // The dialog is destroyed before the reload, so the list is read only once the dialog is gone.
    dialog.reset();
    reloadList();
    emit roomsChanged();
}

void RoomListPanel::openImport()
{
    // Reloading and emitting happen only when the dialog emits imported, which can happen several
    // times during one exec.
    ImportDialog dialog(roomImportKind(m_db, m_login.account), this);
    connect(&dialog, &ImportDialog::imported, this, reported([this] {
        reloadList();
        emit roomsChanged();
    }));
    dialog.exec();
}

void RoomListPanel::addClick()
{
    fjsz(TForm3::Mode::Add, 0);
}

void RoomListPanel::modifyClick()
{
    // No current row, such as an empty grid, means nothing happens.
    if (m_grid->currentSourceRow() < 0)
        return;
    fjsz(TForm3::Mode::Edit, sqlInt(m_list->value(m_grid->currentSourceRow(), RoomColumn::id)));
}

void RoomListPanel::deleteClick()
{
    QList<int> ids;
    // Every selected source row counts, not only the current one. No selection means no question
    // is asked.
    for (int row : m_grid->selectedSourceRows())
        ids << sqlInt(m_list->value(row, RoomColumn::id));
    if (ids.isEmpty())
        return;
    // A room that would be refused is refused before the question, so 确定 never leads to a refusal.
    if (m_login.mayDelete()) {
        for (int id : ids) {
            const QString refusal = roomDeletionRefusal(m_db, id);
            if (!refusal.isEmpty()) {
                // With more than one room selected, the refusal is prefixed with that room's name,
                // so the operator can tell which room is meant.
                info(ids.size() > 1 ? roomNames(m_db, {id}).value(0) + QStringLiteral("：") + refusal
                                    : refusal,
                     this);
                return;
            }
        }
    }
    const QStringList names = roomNames(m_db, ids);
    // One room is named in full. For several rooms the question gives their count, the first five
    // names and " 等" when there are more. For example, 7 rooms show 5 names followed by 等.
    const QString question = ids.size() == 1 ? QStringLiteral("请确认要删除房间 %1！？").arg(names.value(0))
                                             : QStringLiteral("请确认要删除选中的%1间房（%2%3）！？")
                                                   .arg(ids.size())
                                                   .arg(names.mid(0, 5).join(QStringLiteral("、")),
                                                        names.size() > 5 ? QStringLiteral(" 等") : QString());
    if (!confirmDelete(m_login.mayDelete(), this, {question}))
        return;
    // Both store calls check refusals again inside their transaction. When a refusal comes back it
    // is shown and the list is left as it is.
    const QString refusal = ids.size() == 1 ? deleteRoom(m_db, ids.first(), m_login.account)
                                            : deleteRooms(m_db, ids, m_login.account);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    reloadList();
    emit roomsChanged();
}

void RoomListPanel::deleteAllClick()
{
    // Emptying the file is for the one who may also restore it (the backup panel is his alone).
    if (m_login.mayDelete() && !m_login.mayManageAccounts()) {
        info(QStringLiteral("删除全部数据需要帐号管理权限，当前帐号没有该权限！"), this);
        return;
    }
    // The question lists the tables that will be emptied and the ones that will be kept, each
    // joined with 、.
    const QString what =
        QStringLiteral("\n将删除：%1。\n保留：%2。")
            .arg(wipedTableLabels().join(QStringLiteral("、")), keptTableLabels().join(QStringLiteral("、")));
    // Two questions are asked in turn, the first one with the table lists.
    if (!confirmDelete(m_login.mayDelete(), this,
                       {QStringLiteral("请确认要删除全部数据，重新初始化设置！？") + what,
                        QStringLiteral("请再次确认要删除全部数据，重新初始化设置！？")}))
        return;
    // A server database gets no local backup. After the wipe, the notice points to the server's
    // own backup.
    if (isServer(m_db)) {
        deleteAllData(m_db, m_login.account);
        emit allDataDeleted();
        notice(QStringLiteral("全部数据已删除。数据库服务器上的数据由服务器自己的备份保存。"), this);
        return;
    }
    const AutomaticBackup backup = makeAutomaticBackup(m_db, this);
    // When the backup failed, this asks whether to go on without it. A no stops the wipe before
    // anything is deleted.
    if (!goOnAfterFailedBackup(backup, QStringLiteral("仍要删除全部数据吗？删除前的数据将没有备份。"), this))
        return;
    deleteAllData(m_db, m_login.account);
    // The connection is closed and reopened before allDataDeleted is emitted, so listeners read
    // through the reopened connection.
    m_db.close();
    ensureOpen(m_db);
    emit allDataDeleted();
    // An empty backup path ends here, with no pruning of old backups and no notice.
    if (backup.path.isEmpty())
        return;
    // Old backups are pruned against today's date, and only after a new one was written.
    removeOldBackups(m_db, QDate::currentDate());
    notice(QStringLiteral("全部数据已删除。删除前的数据已备份到：\n") + QDir::toNativeSeparators(backup.path),
           this);
}

void RoomListPanel::exportExcel()
{
    m_grid->exporter()->exportFile(ExportFormat::Xlsx);
}

void RoomListPanel::exportCsv()
{
    m_grid->exporter()->exportFile(ExportFormat::Csv);
}
