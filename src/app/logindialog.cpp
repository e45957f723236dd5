#include "app/logindialog.h"

#include "accounts/loginlimitstore.h"
#include "core/errors.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"
#include "ui/lookupcombo.h"
#include "ui/pictures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(yaheiFont(14));
    l->move(x, y);
    l->adjustSize();
    return l;
}

} // namespace

TForm2::TForm2(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Quorvel宿舍管理系统登录"));
    setFixedSize(466, 216);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(24, 57, 63, 62);
    image->setPixmap(svgPixmap(QStringLiteral(":/images/login.svg"), QSize(128, 128)));
    image->setScaledContents(true);

    label(this, "AALabel1", QStringLiteral("帐 号："), 119, 56);
    label(this, "AALabel2", QStringLiteral("密 码："), 119, 96);

    m_accounts = new QComboBox(this);
    m_accounts->setObjectName(QStringLiteral("RzComboBox2"));
    m_accounts->setGeometry(192, 54, 182, 22);
    m_accounts->setEditable(false);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("RzEdit28"));
    m_password->setGeometry(193, 89, 182, 24);
    m_password->setEchoMode(QLineEdit::Password);

    auto *login = new QPushButton(QStringLiteral("登 录"), this);
    login->setObjectName(QStringLiteral("suiButton1"));
    login->setGeometry(159, 136, 80, 27);
    login->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("suiButton2"));
    cancel->setGeometry(255, 136, 80, 27);

    setTabOrder(login, cancel);
    setTabOrder(cancel, m_accounts);
    setTabOrder(m_accounts, m_password);

    connect(login, &QPushButton::clicked, this, reported([this] { suiButton1Click(); }));
    connect(cancel, &QPushButton::clicked, this, reported([this] { suiButton2Click(); }));
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    runReported([this] { FormShow(); });
}

void TForm2::FormShow()
{
    xlk_info(m_db, QStringLiteral("zhanghao"), QStringLiteral("zhanghao"), {}, m_accounts);
    if (const int preferred = m_accounts->findText(m_preferred); !m_preferred.isEmpty() && preferred >= 0) {
        m_accounts->setCurrentIndex(preferred);
        m_password->setFocus();
    }
}

void TForm2::suiButton1Click()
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
    if (attempt.refusedForWait) {
        info(QStringLiteral("帐号“%1”已连续输错密码%2次，请%3秒后再试！")
                 .arg(m_accounts->currentText().trimmed())
                 .arg(attempt.failures)
                 .arg(attempt.waitSeconds),
             this);
        m_password->clear();
        return;
    }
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
    m_state = *attempt.state;
    accept();
}

void TForm2::suiButton2Click()
{
    reject();
}
