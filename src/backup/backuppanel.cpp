/*
 * Builds the backup panel of the settings page and sends each button to a copy or restore call.
 * Five buttons sit in a two-column grid, and each runs a member handler through reported(). The
 * table lists the copies in the backup folder newest first and keeps each row's file path on its
 * first cell, while the label names the folder. m_locked makes open and reloadList return early
 * while the panel is hidden. A server connection disables the buttons instead of listing copies,
 * and a successful restore reloads the list and emits restored().
 */
#include "backup/backuppanel.h"

#include "backup/backupflow.h"
#include "backup/backupstore.h"
#include "backup/restoreflow.h"
#include "backup/servercopydialog.h"
#include "core/dateformat.h"
#include "db/dialect.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of m_list; the header labels set in the constructor follow this order.
enum Column
{
    MadeColumn,
    SizeColumn,
    RoomsColumn,
    ResidentsColumn,
};

QString dateTimeText(const QDateTime &made)
{
    return made.toString(DateFormat::shortDate + QLatin1Char(' ') + DateFormat::shortTime);
}

QString sizeText(qint64 bytes)
{
    // Below 1,048,576 bytes the size rounds up to whole KB, so 1 byte shows "1 KB" and 0 bytes "0
    // KB"; from there on it is MB with one decimal, e.g. 1,572,864 bytes gives "1.5 MB".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    // Without ItemIsEditable a cell can be selected but never edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

BackupPanel::BackupPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("backupPanel"));
    setFixedWidth(330);
    auto *frame = new QGroupBox(QStringLiteral("数据备份"), this);
    frame->setObjectName(QStringLiteral("backupFrame"));
    frame->setFont(yaheiFont(12));

    auto *buttons = new QGridLayout;
    // The order of this table fixes each button's place: row position / 2, column position % 2, so
    // the third entry (restore) lands on row 1, column 0, and the fifth alone on row 2.
    const struct
    {
        const char *name;
        QString caption;
        void (BackupPanel::*handler)();
    } actions[] = {
        {"backupNowButton", QStringLiteral("立即备份"), &BackupPanel::backupNow},
        {"backupToFileButton", QStringLiteral("备份到文件…"), &BackupPanel::backupToChosenFile},
        {"restoreButton", QStringLiteral("恢复数据"), &BackupPanel::restoreSelected},
        {"restoreFromFileButton", QStringLiteral("从文件恢复…"), &BackupPanel::restoreFromChosenFile},
        {"copyToServerButton", QStringLiteral("复制到服务器…"), &BackupPanel::copyToServer},
    };
    int position = 0;
    for (const auto &a : actions) {
        auto *button = new QPushButton(a.caption, frame);
        button->setObjectName(QString::fromLatin1(a.name));
        // Keeps a focused button from becoming the default that Enter presses.
        button->setAutoDefault(false);
        // The member pointer is copied out so the lambda holds it by value; a reference into
        // actions would dangle once the constructor returns.
        const auto handler = a.handler;
        connect(button, &QPushButton::clicked, this, reported([this, handler] { (this->*handler)(); }));
        buttons->addWidget(button, position / 2, position % 2);
        ++position;
    }

    m_list = new QTableWidget(0, 4, frame);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("房间"), QStringLiteral("人员")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    // The time column takes the spare width; the other three are only as wide as their contents.
    m_list->horizontalHeader()->setSectionResizeMode(MadeColumn, QHeaderView::Stretch);
    for (int column : {SizeColumn, RoomsColumn, ResidentsColumn})
        m_list->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    m_folder = new QLabel(frame);
    m_folder->setObjectName(QStringLiteral("backupFolderLabel"));
    m_folder->setWordWrap(true);
    // Lets the operator select and copy the folder path with the mouse.
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *column = new QVBoxLayout(frame);
    column->addLayout(buttons);
    column->addWidget(m_list, 1);
    column->addWidget(m_folder);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

void BackupPanel::open()
{
    if (m_locked)
        return;
    reloadList();
}

void BackupPanel::reloadList()
{
    if (m_locked)
        return;
    if (isServer(m_db)) {
        // Copies and restores are of a database file; a server keeps its data with its own backup.
        for (QPushButton *button : findChildren<QPushButton *>())
            button->setEnabled(false);
        m_folder->setText(
            QStringLiteral("数据保存在数据库服务器上，由服务器自己的备份（如 pg_dump）保存和恢复；"
                           "这里的备份和恢复只用于数据库文件。"));
        return;
    }
    m_folder->setText(QStringLiteral("备份文件夹：") + native(backupFolder(m_db)));
    const QList<BackupSummary> backups = listBackups(m_db);
    // Resizing first drops rows left over from a longer earlier list before the new rows are
    // filled.
    m_list->setRowCount(int(backups.size()));
    for (int row = 0; row < backups.size(); ++row) {
        const BackupSummary &b = backups.at(row);
        QTableWidgetItem *made = cell(dateTimeText(b.made));
        // The full path rides on the time cell under Qt::UserRole; restoreSelected reads it back
        // from there, whichever cell of the row is selected.
        made->setData(Qt::UserRole, b.path);
        made->setToolTip(native(b.path));
        m_list->setItem(row, MadeColumn, made);
        m_list->setItem(row, SizeColumn, cell(sizeText(b.bytes), Qt::AlignRight | Qt::AlignVCenter));
        // An unreadable copy still gets a row, with "无法读取" in place of its counts.
        if (b.readable) {
            m_list->setItem(row, RoomsColumn, cell(QString::number(b.rooms)));
            m_list->setItem(row, ResidentsColumn, cell(QString::number(b.residents)));
        } else {
            m_list->setItem(row, RoomsColumn, cell(QStringLiteral("无法读取")));
            m_list->setItem(row, ResidentsColumn, cell(QString()));
        }
    }
    // listBackups sorts newest first, so row 0 is the newest copy and a restore works without a
    // click.
    if (!backups.isEmpty())
        m_list->selectRow(0);
}

void BackupPanel::lockForOperatorWithoutRight()
{
    // Clearing the rows also drops the paths they held. While locked, open and reloadList return
    // early, so the list stays empty after unlocking until the next open.
    m_locked = true;
    m_list->setRowCount(0);
    hide();
}

void BackupPanel::unlockForOperatorWithRight()
{
    m_locked = false;
    show();
}

void BackupPanel::backupNow()
{
    QString path;
    try {
        CopyProgressDialog progress(QStringLiteral("正在备份数据……"), this);
        // The dialog is scoped to the try, so it closes before the failure or success message
        // appears.
        path = backupIntoFolder(m_db, QDateTime::currentDateTime(), progress.callback());
    } catch (const BackupError &e) {
        info(QStringLiteral("备份没有完成：") + e.text(), this);
        return;
    }
    // Runs only after a successful copy, since a failure returns above; today's date decides which
    // older copies are kept.
    removeOldBackups(m_db, QDate::currentDate());
    reloadList();
    notice(QStringLiteral("数据已备份到：\n") + native(path), this);
}

void BackupPanel::backupToChosenFile()
{
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    try {
        CopyProgressDialog progress(QStringLiteral("正在备份数据……"), this);
        // A copy to a chosen file prunes nothing; the reloaded list shows it only if it lies in
        // the backup folder with the .s3db suffix.
        backupToFile(m_db, path, progress.callback());
    } catch (const BackupError &e) {
        info(QStringLiteral("备份没有完成：") + e.text(), this);
        return;
    }
    reloadList();
    notice(QStringLiteral("数据已备份到：\n") + native(path), this);
}

void BackupPanel::restoreSelected()
{
    const QList<QTableWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        info(QStringLiteral("请先在备份列表中选择要恢复的备份。"), this);
        return;
    }
    // The path comes from the time column of the selected row, not from the selected item itself.
    restore(m_list->item(selected.first()->row(), MadeColumn)->data(Qt::UserRole).toString());
}

void BackupPanel::restoreFromChosenFile()
{
    const QString path = chooseFile(false);
    if (!path.isEmpty())
        restore(path);
}

void BackupPanel::restore(const QString &path)
{
    // When restoreFromFile returns false, nothing is reloaded and restored() is not emitted.
    if (!restoreFromFile(m_db, path, m_login.account, this))
        return;
    reloadList();
    emit restored();
}

QString BackupPanel::chooseFile(bool saving)
{
    // A copy of one's own usually goes elsewhere (a stick, another disk); a restore usually comes from the
    // backup folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A restore starts in the backup folder; a save starts in Documents, or in the home folder
    // when Documents does not exist.
    const QString start = !saving                    ? backupFolder(m_db)
                          : QDir(documents).exists() ? documents
                                                     : QDir::homePath();
    QFileDialog dialog(this, saving ? QStringLiteral("备份到文件") : QStringLiteral("选择要恢复的备份"),
                       start);
    dialog.setObjectName(QStringLiteral("backupFileDialog"));
    dialog.setNameFilters({QStringLiteral("数据文件 (*.s3db)"), QStringLiteral("所有文件 (*)")});
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("s3db"));
        // The suggested name is the one backupIntoFolder would use, so a copy moved into the
        // backup folder is dated from its name.
        dialog.selectFile(backupFileName(QDateTime::currentDateTime()));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // The empty check guards constFirst below against a dialog that returns no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void BackupPanel::copyToServer()
{
    ServerCopyDialog dialog(m_db, this);
    dialog.exec();
}
