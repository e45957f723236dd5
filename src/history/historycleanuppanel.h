#pragma once

#include "accounts/loginstate.h"

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// 清理历史 of the settings page, for holders of 帐号管理: the years personal data is kept after a check-out
// or a visit, the way it is cleaned, a preview of the rows it reaches, and the clean-up itself (a backup
// first, then one transaction with its log row).
class HistoryCleanupPanel : public QWidget
{
    Q_OBJECT
public:
    HistoryCleanupPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Reads the stored years and counts again.
    void open();
    void refreshPreview();
    void cleanClick();

signals:
    // Rows of residents or visitors changed: their lists read again.
    void historyCleaned();

private:
    QSqlDatabase m_db;
    const LoginState &m_login;
    QSpinBox *m_years;
    QComboBox *m_mode;
    QLabel *m_preview;
    QPushButton *m_clean;
};
