/*
 * Copies the office's file into an empty database on a server and, when the operator agrees,
 * writes the settings that point later starts at that server. The form gives host, port, database,
 * user and password; copyClick validates them, opens a connection under a fixed name, runs the
 * copy with progress and removes that connection before any further message. m_file is the file
 * connection passed in, read by the copy and used to place the settings file. A missing input or a
 * failed connection or copy leaves the dialog open; a completed copy always ends in accept().
 */
#include "backup/servercopydialog.h"

#include "backup/backupflow.h"
#include "core/errors.h"
#include "db/officesettings.h"
#include "db/servercopy.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QVBoxLayout>

namespace {

// The edit is owned by parent and carries a Latin-1 object name for lookup by name.
QLineEdit *lineEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The counts of both sides, a table a line.
QString countsText(const QList<CopiedTable> &counts)
{
    // One line a table, e.g. "ryxx：文件 120 行，服务器 120 行"; an empty list gives an empty text.
    QStringList lines;
    for (const CopiedTable &table : counts)
        lines << QStringLiteral("%1：文件 %2 行，服务器 %3 行")
                     .arg(table.table)
                     .arg(table.fileRows)
                     .arg(table.serverRows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ServerCopyDialog::ServerCopyDialog(const QSqlDatabase &file, QWidget *parent) : QDialog(parent), m_file(file)
{
    setObjectName(QStringLiteral("serverCopyDialog"));
    setWindowTitle(QStringLiteral("复制到数据库服务器"));
    m_host = lineEdit("serverHost", QStringLiteral("localhost"), this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("serverPort"));
    // The full TCP port range; 5432 is the usual PostgreSQL port.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = lineEdit("serverDatabase", QString(), this);
    m_user = lineEdit("serverUser", QString(), this);
    m_password = lineEdit("serverPassword", QString(), this);
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址"), m_host);
    form->addRow(QStringLiteral("端口"), m_port);
    form->addRow(QStringLiteral("数据库名"), m_database);
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    auto *note = new QLabel(QStringLiteral("把本数据库文件的全部数据复制到服务器上一个空的数据库中；"
                                           "数据库文件本身不变。密码只用于这次复制，不会保存。"),
                            this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *copy = buttons->addButton(QStringLiteral("开始复制"), QDialogButtonBox::AcceptRole);
    copy->setObjectName(QStringLiteral("serverCopyStart"));
    // The start button is the default, so Enter starts the copy.
    copy->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("serverCopyCancel"));
    connect(copy, &QPushButton::clicked, this, reported([this] { copyClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void ServerCopyDialog::copyClick()
{
    ServerAddress server;
    // Host, database and user are trimmed; the password is taken exactly as typed.
    server.host = m_host->text().trimmed();
    server.port = m_port->value();
    server.database = m_database->text().trimmed();
    server.user = m_user->text().trimmed();
    // The three texts are tested in this order and only the first empty one is named; the port
    // cannot be empty, being a spin box.
    for (const auto &[value, caption] : {std::pair{server.host, QStringLiteral("服务器地址")},
                                         std::pair{server.database, QStringLiteral("数据库名")},
                                         std::pair{server.user, QStringLiteral("用户名")}})
        if (value.isEmpty()) {
            info(caption + QStringLiteral("没有输入"), this);
            return;
        }

    // The connection lives in its own block so that no QSqlDatabase handle to it remains when
    // removeDatabase runs; Qt warns about a connection still in use otherwise.
    const QString connectionName = QStringLiteral("server-copy-target");
    QString failure;
    QList<CopiedTable> counts;
    {
        QSqlDatabase target = createServerConnection(server, connectionName);
        // Without a password typed, the server's own password file is used, as at the program's start.
        target.setPassword(m_password->text());
        // The message joins the address as shown with the driver's own error text.
        if (!target.open()) {
            failure =
                QStringLiteral("无法连接数据库服务器 %1：%2").arg(server.shown(), target.lastError().text());
        } else {
            // The progress dialog is scoped to the try, so it closes before the failure or the
            // question is shown.
            try {
                CopyProgressDialog progress(QStringLiteral("正在复制到数据库服务器……"), this);
                counts = copyFileToServer(m_file, target, progress.callback());
            } catch (const AppError &e) {
                failure = QStringLiteral("复制没有完成，服务器上没有写入任何数据：") + e.text();
            }
        }
        // Closed on every path, opened or not, before the handle goes out of scope.
        target.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!failure.isEmpty()) {
        info(failure, this);
        return;
    }

    // The settings file is placed in the folder of the database file, and the question shows its
    // full native path.
    const QString folder = QFileInfo(m_file.databaseName()).absolutePath();
    const QString question =
        QStringLiteral(
            "数据已复制到 %1：\n%2\n\n以后改用这个数据库服务器吗？（写入设置文件 %3，下次启动时生效）")
            .arg(server.shown(), countsText(counts),
                 QDir::toNativeSeparators(QDir(folder).filePath(settingsFileName())));
    // A second message appears only when the operator agreed and the write failed; after a
    // completed copy the dialog is accepted in every case.
    if (info(question, this, InfoAnswer::Cancel) == InfoAnswer::Ok && !writeServerSettings(folder, server))
        info(QStringLiteral("设置文件 %1 无法写入，数据库服务器没有改用。")
                 .arg(QDir::toNativeSeparators(QDir(folder).filePath(settingsFileName()))),
             this);
    accept();
}
