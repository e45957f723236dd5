/*
 * The account settings panel puts a form for a new account above a grid of zhanghao rows, with
 * passwords masked and the three rights shown as ticks. The constructor wires 添加, 删除 and 重置密码
 * through reported, and wires a click on a right's tick to toggleRight. Each action checks with
 * the store functions and asks the operator where a question is needed. It then writes through
 * addAccountFromForm, deleteAccount, resetPassword or setAccountRights and reloads the list.
 * m_locked gates reloadList, so a panel locked for an operator without the management right keeps
 * an empty list.
 */
#include "accounts/accountpanel.h"

#include "accounts/accountchangestore.h"
#include "accounts/accountcolumns.h"
#include "accounts/accountstore.h"
#include "accounts/passworddialog.h"
#include "core/textlimits.h"
#include "db/connection.h"
#include "db/sql.h"
#include "grid/datagrid.h"
#include "grid/memtable.h"
#include "ui/deleteconfirmation.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString maskedPassword = QStringLiteral("******");

// The order matters: the password column must stay at index 1, the index the cell hook masks,
// while the tick columns are found by field name in the click handler.
QList<GridColumn> accountColumns()
{
    return {
        GridColumn::of(AccountColumn::zhanghao, u"帐号", 90).unsorted().unfiltered(),
        GridColumn::of(AccountColumn::mima, u"密码", 80).unsorted().unfiltered(),
        GridColumn::of(AccountColumn::del, u"删除", 50).checkBoxes().unsorted().unfiltered(),
        GridColumn::of(AccountColumn::rygl, u"帐号管理", 70).checkBoxes().unsorted().unfiltered(),
        GridColumn::of(AccountColumn::grxx, u"查看个人信息", 90).checkBoxes().unsorted().unfiltered(),
    };
}

} // namespace

AccountPanel::AccountPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : ListPage(db, QStringLiteral("zhanghao"), QStringLiteral("DBGridEh2"), parent), m_login(login)
{
    setObjectName(QStringLiteral("suiPanel1"));
    setFixedWidth(330);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QGroupBox(QStringLiteral("帐号设置"), this);
    frame->setObjectName(QStringLiteral("accountFrame"));
    frame->setFont(yaheiFont(12));
    outer->addWidget(frame);

    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("ds"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("xyj"));
    m_password->setEchoMode(QLineEdit::Password);
    limitInput(m_name, TextLimit::account, QStringLiteral("帐号"));
    limitInput(m_password, TextLimit::password, QStringLiteral("密码"));
    m_showPassword = new QCheckBox(QStringLiteral("显示"), frame);
    m_showPassword->setObjectName(QStringLiteral("xyjShow"));
    m_mayDelete = new QCheckBox(QStringLiteral("删除"), frame);
    m_mayDelete->setObjectName(QStringLiteral("suiCheckBox1"));
    m_mayManage = new QCheckBox(QStringLiteral("帐号管理"), frame);
    m_mayManage->setObjectName(QStringLiteral("suiCheckBox2"));
    m_mayViewPersonal = new QCheckBox(QStringLiteral("查看个人信息"), frame);
    m_mayViewPersonal->setObjectName(QStringLiteral("personalDataRight"));
    m_mayViewPersonal->setToolTip(
        QStringLiteral("没有此权限的帐号看到、打印和导出的身份证号、电话都经过遮挡"));
    m_add = new QPushButton(QStringLiteral("添加"), frame);
    m_add->setObjectName(QStringLiteral("RzBitBtn14"));
    m_remove = new QPushButton(QStringLiteral("删除"), frame);
    m_remove->setObjectName(QStringLiteral("RzBitBtn15"));
    m_reset = new QPushButton(QStringLiteral("重置密码"), frame);
    m_reset->setObjectName(QStringLiteral("resetPassword"));

    auto *inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("帐号"), frame), 0, 0);
    inputs->addWidget(m_name, 0, 1);
    inputs->addWidget(m_mayDelete, 0, 2);
    inputs->addWidget(m_add, 0, 3);
    inputs->addWidget(new QLabel(QStringLiteral("密码"), frame), 1, 0);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(2);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_showPassword);
    inputs->addLayout(passwordRow, 1, 1);
    inputs->addWidget(m_mayManage, 1, 2);
    inputs->addWidget(m_remove, 1, 3);
    inputs->addWidget(m_mayViewPersonal, 2, 2);
    auto *hint = new QLabel(QStringLiteral("点击列表中的勾选框修改权限"), frame);
    hint->setObjectName(QStringLiteral("rightsHint"));
    inputs->addWidget(hint, 3, 0, 1, 3);
    inputs->addWidget(m_reset, 3, 3);
    inputs->setColumnStretch(1, 1);

    m_grid->setColumns(accountColumns());
    m_grid->setFilterRowVisible(false);
    m_grid->setFooterVisible(false);
    // Index of the mima entry in accountColumns; moving that column without changing this would
    // show the stored values.
    constexpr int passwordColumn = 1;
    m_grid->setCellTextHook([](int, int column, const QString &text) {
        // Neither a password nor its hash is ever shown.
        return column == passwordColumn ? maskedPassword : text;
    });

    auto *column = new QVBoxLayout(frame);
    column->addLayout(inputs);
    column->addWidget(m_grid, 1);

    connect(m_showPassword, &QCheckBox::toggled, this,
            [this](bool shown) { m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(m_add, &QPushButton::clicked, this, reported([this] { addClick(); }));
    connect(m_remove, &QPushButton::clicked, this, reported([this] { deleteClick(); }));
    connect(m_reset, &QPushButton::clicked, this, reported([this] { resetPasswordClick(); }));
    auto *view = m_grid->findChild<QTableView *>();
    // Only clicks on the three right columns act; the clicked row is made current first, then its
    // source row is handed to toggleRight.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const QString field = m_grid->columns().value(index.column()).field;
        if (field != AccountColumn::del && field != AccountColumn::rygl && field != AccountColumn::grxx)
            return;
        m_grid->setCurrentShownRow(index.row());
        runReported([&] { toggleRight(m_grid->currentSourceRow(), field); });
    });
}

QString AccountPanel::listStatement() const
{
    return accountsListStatement();
}

void AccountPanel::reloadList()
{
    // While locked nothing reloads, so the list cleared by lockForOperatorWithoutRight stays
    // empty.
    if (!m_locked)
        ListPage::reloadList();
}

void AccountPanel::lockForOperatorWithoutRight()
{
    m_locked = true;
    m_list->clear();
    m_grid->setEnabled(false);
    hide();
}

void AccountPanel::unlockForOperatorWithRight()
{
    // No reload happens here: the list stays empty until the next reloadList call after unlocking.
    m_locked = false;
    m_grid->setEnabled(true);
    show();
}

void AccountPanel::addClick()
{
    // All validation and the duplicate check happen in addAccountFromForm; on a refusal the
    // message is shown and the form is left as typed so it can be corrected.
    const QString refusal =
        addAccountFromForm(m_db, m_name->text(), m_password->text(), m_mayDelete->isChecked(),
                           m_mayManage->isChecked(), m_login.account, m_mayViewPersonal->isChecked());
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // After a successful add the form is reset; unticking 显示 also masks the password field again
    // through the toggled connection.
    m_mayDelete->setChecked(false);
    m_mayManage->setChecked(false);
    m_mayViewPersonal->setChecked(false);
    m_name->clear();
    m_password->clear();
    m_showPassword->setChecked(false);
    reloadList();
}

void AccountPanel::deleteClick()
{
    const int row = m_grid->currentSourceRow();
    // With no current row the id is 0 and no deletion is attempted, though confirmDelete is still
    // called.
    const int id = row < 0 ? 0 : sqlInt(m_list->value(row, AccountColumn::id));
    // A deletion that would be refused is refused before the question, so 确定 never leads to a refusal.
    if (m_login.mayDelete() && row >= 0) {
        const QString refusal = accountDeletionRefusal(m_db, id, m_login.account);
        if (!refusal.isEmpty()) {
            info(refusal, this);
            return;
        }
    }
    // confirmDelete is given the operator's delete right; a false answer ends the click.
    if (!confirmDelete(m_login.mayDelete(), this))
        return;
    if (row < 0)
        return;
    // deleteAccount repeats the refusal checks inside its transaction, since the rows may have
    // changed while the question was open.
    const QString refusal = deleteAccount(m_db, id, m_login.account);
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    ensureOpen(m_db);
    reloadList();
}

void AccountPanel::resetPasswordClick()
{
    const int row = m_grid->currentSourceRow();
    if (row < 0) {
        info(QStringLiteral("请先在列表中选择要重置密码的帐号！"), this);
        return;
    }
    // The id and name come from the loaded list, which may be older than the stored row;
    // resetPassword answers with its own message when the id no longer exists.
    const int id = sqlInt(m_list->value(row, AccountColumn::id));
    const QString name = sqlText(m_list->value(row, AccountColumn::zhanghao));
    PasswordDialog dialog(
        QStringLiteral("重置帐号“%1”的密码").arg(name), false,
        [this, id](const QString &, const QString &password, const QString &again) {
            // The callback's first text is ignored: a reset never checks an old password.
            return resetPassword(m_db, id, password, again, m_login.account);
        },
        this);
    if (dialog.exec() == QDialog::Accepted)
        notice(QStringLiteral("帐号“%1”的密码已重置。").arg(name), this);
}

void AccountPanel::toggleRight(int sourceRow, const QString &field)
{
    if (sourceRow < 0)
        return;
    const int id = sqlInt(m_list->value(sourceRow, AccountColumn::id));
    const QString name = sqlText(m_list->value(sourceRow, AccountColumn::zhanghao));
    // The current rights come from the loaded list; only the clicked one is flipped and the other
    // two are written back as listed. Example: a row with del 1, rygl 1, grxx 0 clicked on rygl
    // gives mayDelete true, mayManage false, mayViewPersonal false, and the question takes the
    // 取消…帐号管理权限吗？ form.
    bool mayDelete = sqlInt(m_list->value(sourceRow, AccountColumn::del)) != 0;
    bool mayManage = sqlInt(m_list->value(sourceRow, AccountColumn::rygl)) != 0;
    bool mayViewPersonal = sqlInt(m_list->value(sourceRow, AccountColumn::grxx)) != 0;
    // A reference to the one flag being toggled; any field other than del and rygl falls to the
    // personal-data right, and the click handler passes only these three fields.
    bool &changed = field == AccountColumn::del    ? mayDelete
                    : field == AccountColumn::rygl ? mayManage
                                                   : mayViewPersonal;
    changed = !changed;
    const QString right = field == AccountColumn::del    ? QStringLiteral("删除")
                          : field == AccountColumn::rygl ? QStringLiteral("帐号管理")
                                                         : QStringLiteral("查看个人信息");
    const QString question =
        (changed ? QStringLiteral("给帐号“%1”%2权限吗？") : QStringLiteral("取消帐号“%1”的%2权限吗？"))
            .arg(name, right) +
        QStringLiteral("\n新的权限在该帐号下次登录时生效。");
    // A change that would be refused is refused before the question.
    const QString early = rightsRefusal(m_db, id, mayManage);
    // rightsRefusal gets the new management value, so only unticking 帐号管理 on its last holder is
    // refused.
    if (!early.isEmpty()) {
        info(early, this);
        return;
    }
    if (info(question, this, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return;
    // The personal-data right is passed explicitly, so setAccountRights does not fall back to the
    // stored value.
    const QString refusal =
        setAccountRights(m_db, id, mayDelete, mayManage, m_login.account, mayViewPersonal);
    if (!refusal.isEmpty())
        info(refusal, this);
    // Reloaded even after a refusal, so the ticks show the stored values again; sourceRow is then
    // passed back as the current shown row.
    reloadList();
    m_grid->setCurrentShownRow(std::max(0, sourceRow));
}
