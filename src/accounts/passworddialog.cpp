/*
 * Builds a password form and hands the typed texts to the Change callback that the caller
 * supplies; the dialog decides nothing itself. The old-password field exists only when askOld is
 * set. okClick closes the dialog only when the callback answers with an empty string.
 */
#include "accounts/passworddialog.h"

#include "accounts/accountchangestore.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

PasswordDialog::PasswordDialog(const QString &title, bool askOld, Change change, QWidget *parent)
    : QDialog(parent), m_change(std::move(change))
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(title);
    auto *form = new QFormLayout;
    if (askOld) {
        m_old = passwordEdit("oldPassword", this);
        form->addRow(QStringLiteral("原密码"), m_old);
    }
    m_new = passwordEdit("newPassword", this);
    m_again = passwordEdit("newPasswordAgain", this);
    form->addRow(QStringLiteral("新密码"), m_new);
    form->addRow(QStringLiteral("再输一次"), m_again);
    // The minimum comes from minPasswordLength in accountchangestore.h, so this hint follows any
    // change to it.
    auto *rule = new QLabel(QStringLiteral("新密码至少%1个字符。").arg(minPasswordLength), this);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("passwordOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("passwordCancel"));
    connect(ok, &QPushButton::clicked, this, reported([this] { okClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rule);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void PasswordDialog::okClick()
{
    // Without the old-password field the callback receives an empty QString for it. The texts are
    // passed untrimmed, so trimming and comparing are left to the callback.
    const QString refusal = m_change(m_old ? m_old->text() : QString(), m_new->text(), m_again->text());
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    accept();
}
