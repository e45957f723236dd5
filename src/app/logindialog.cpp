/*
 * Builds the login dialog, which has an account list, a password field, and buttons to log in or
 * cancel. The account list is filled again from the database each time the dialog is shown. A
 * click on 登 录 passes the chosen account and typed password to attemptLogin. A refusal, a wrong
 * password or an unreadable file shows a message and clears the password, and the dialog stays
 * open. Success copies the LoginState and accepts, so the caller reads loginState() after exec
 * returns.
 */
#include "app/logindialog.h"

#include "accounts/accountcolumns.h"
#include "accounts/loginlimitstore.h"
#include "core/errors.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/lookupcombo.h"
#include "ui/svgpicture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name lets lookups by name find the caption.
QLabel *label(const char *name, const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(yaheiFont(14));
    return l;
}

} // namespace

// The flags keep the title bar but drop the default window buttons. The two buttons below, or Esc
// through QDialog's reject, are then the usual ways to close it.
TForm2::TForm2(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Quorvel宿舍管理系统登录"));

    auto *image = new SvgPicture(QStringLiteral(":/images/login.svg"), QSize(63, 62), this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(63, 62);

    m_accounts = new QComboBox(this);
    m_accounts->setObjectName(QStringLiteral("RzComboBox2"));
    m_accounts->setEditable(false);
    m_accounts->setMinimumWidth(182);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("RzEdit28"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(182);

    auto *login = new QPushButton(QStringLiteral("登 录"), this);
    login->setObjectName(QStringLiteral("suiButton1"));
    login->setMinimumWidth(80);
    // As the default button it is also clicked by Enter in the password field.
    login->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("suiButton2"));
    cancel->setMinimumWidth(80);

    auto *inputs = new QGridLayout;
    inputs->setHorizontalSpacing(8);
    inputs->setVerticalSpacing(14);
    inputs->addWidget(label("AALabel1", QStringLiteral("帐 号：")), 0, 0);
    inputs->addWidget(m_accounts, 0, 1);
    inputs->addWidget(label("AALabel2", QStringLiteral("密 码：")), 1, 0);
    inputs->addWidget(m_password, 1, 1);
    auto *top = new QHBoxLayout;
    top->setSpacing(32);
    top->addWidget(image, 0, Qt::AlignVCenter);
    top->addLayout(inputs);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(login);
    actions->addSpacing(16);
    actions->addWidget(cancel);
    actions->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 60, 40);
    layout->setSpacing(20);
    layout->addLayout(top);
    layout->addLayout(actions);
    // The designed size, or what the captions and inputs need where the screen's fonts are larger.
    ensurePolished();
    // Worked example: a hint of 440×230 expanded to at least 466×216 gives 466×230. The dialog is
    // then fixed at that size.
    setFixedSize(layout->sizeHint().expandedTo(QSize(466, 216)));

    // Tab moves from login to cancel, then to the account list, then to the password.
    setTabOrder(login, cancel);
    setTabOrder(cancel, m_accounts);
    setTabOrder(m_accounts, m_password);

    // Both clicks run through reported, so an exception from a handler goes there and does not
    // leave the slot.
    connect(login, &QPushButton::clicked, this, reported([this] { loginClick(); }));
    connect(cancel, &QPushButton::clicked, this, reported([this] { cancelClick(); }));
}

// The base class handles the event first; filling the list then runs through runReported, so a
// failed read is reported from inside the event handler.
void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    runReported([this] { FormShow(); });
}

void TForm2::FormShow()
{
    // The list is refilled on every show, so an account created since the last show appears.
    xlk_info(m_db, QStringLiteral("zhanghao"), AccountColumn::zhanghao, {}, m_accounts);
    // The preferred account is selected only when it is set and findText finds it. Otherwise
    // findText returns -1 and the selection from filling stays. Example: "admin" at index 2
    // selects index 2 and moves the focus to the password field, so only the password is left to
    // type.
    if (const int preferred = m_accounts->findText(m_preferred); !m_preferred.isEmpty() && preferred >= 0) {
        m_accounts->setCurrentIndex(preferred);
        m_password->setFocus();
    }
}

void TForm2::loginClick()
{
    LoginAttempt attempt;
    try {
        attempt = attemptLogin(m_db, m_accounts->currentText(), m_password->text());
    } catch (const FileRefusal &) {
        throw;
    } catch (const DatabaseError &e) {
        // The engine's words ("database disk image is malformed") mean nothing to an operator.
        qWarning("login: %s", e.what());
        info(QStringLiteral(
                 "读不出帐号，数据库文件可能已损坏，无法登录。\n请重新启动程序，选择用备份恢复数据。"),
             this);
        m_password->clear();
        return;
    }
    // A login refused during a wait names the trimmed account. Example: 5 failures and 30 seconds
    // read "已连续输错密码5次，请30秒后再试".
    if (attempt.refusedForWait) {
        info(QStringLiteral("帐号“%1”已连续输错密码%2次，请%3秒后再试！")
                 .arg(m_accounts->currentText().trimmed())
                 .arg(attempt.failures)
                 .arg(attempt.waitSeconds),
             this);
        m_password->clear();
        return;
    }
    // A wrong password mentions a wait only when the attempt reports waitSeconds above zero.
    if (!attempt.state) {
        QString message = QStringLiteral("密码输入错误，请重新输入！");
        if (attempt.waitSeconds > 0)
            message += QStringLiteral("\n已连续输错%1次，请%2秒后再试。")
                           .arg(attempt.failures)
                           .arg(attempt.waitSeconds);
        info(message, this);
        m_password->clear();
        return;
    }
    // The state is stored before accept, so loginState() holds it once exec returns Accepted.
    m_state = *attempt.state;
    accept();
}

void TForm2::cancelClick()
{
    // Rejecting makes exec return Rejected, which FormCreate and reopenReplacedFile treat as
    // giving up.
    reject();
}
