/*
 * Asks for the first administrator account when the database has none and stores it through
 * addFirstAccount. saveClick checks the entries in turn, shows only the first problem and leaves
 * the dialog open. Only a stored account sets m_account and accepts the dialog.
 */
#include "app/firstaccountdialog.h"

#include "accounts/accountchangestore.h"
#include "core/textlimits.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/inputlimit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FirstAccountDialog::FirstAccountDialog(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db)
{
    setObjectName(QStringLiteral("firstAccountDialog"));
    setWindowTitle(QStringLiteral("Quorvel宿舍管理系统 — 首次使用"));
    setFont(yaheiFont(14));

    auto *intro =
        new QLabel(QStringLiteral("数据库中还没有帐号，请设置第一个管理员帐号（拥有删除和帐号管理权限）。"));
    intro->setWordWrap(true);

    // The edits and labels get no parent here; adding them to the QVBoxLayout set on this dialog
    // reparents them.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("firstAccount"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("firstPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_again = new QLineEdit;
    m_again->setObjectName(QStringLiteral("firstPasswordAgain"));
    m_again->setEchoMode(QLineEdit::Password);
    limitInput(m_name, TextLimit::account, QStringLiteral("帐号"));
    limitInput(m_password, TextLimit::password, QStringLiteral("密码"));
    limitInput(m_again, TextLimit::password, QStringLiteral("密码"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("帐 号："), m_name);
    form->addRow(QStringLiteral("密 码："), m_password);
    form->addRow(QStringLiteral("确认密码："), m_again);

    auto *buttons = new QDialogButtonBox;
    QPushButton *save = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("firstSave"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("firstCancel"));
    connect(save, &QPushButton::clicked, this, reported([this] { saveClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void FirstAccountDialog::saveClick()
{
    const QString name = m_name->text().trimmed();
    // Both password fields are trimmed, so leading and trailing spaces are not part of the stored
    // password, and the length check counts the trimmed text.
    const QString password = m_password->text().trimmed();
    if (name.isEmpty()) {
        info(QStringLiteral("帐号没有输入"), this);
        return;
    }
    if (password.isEmpty()) {
        info(QStringLiteral("密码没有输入"), this);
        return;
    }
    if (password.size() < minPasswordLength) {
        info(QStringLiteral("密码至少要%1个字符！").arg(minPasswordLength), this);
        return;
    }
    if (password != m_again->text().trimmed()) {
        info(QStringLiteral("两次输入的密码不一致，请重新输入！"), this);
        // Only the confirmation is cleared; the first password stays for another try.
        m_again->clear();
        return;
    }
    // m_account is set only after addFirstAccount returns, so if that call throws, m_account is
    // not set and the dialog stays open.
    addFirstAccount(m_db, name, password);
    m_account = name;
    accept();
}
