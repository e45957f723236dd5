#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"
#include "report/reporttemplate.h"

class DatePicker;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class ResidentChooser;

// The page "访客登记": a visit recorded with the resident visited, "离开" stamping the time out; the list
// of a day with every visitor still inside first, printed through the template fangke.apt.
class VisitorsPage : public ListPage
{
    Q_OBJECT
public:
    VisitorsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // The folder holding fangke.apt (the executable's unless set).
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    const QString &templateFolder() const { return m_templateFolder; }
    static QString templateFileName() { return QStringLiteral("fangke.apt"); }

    // Reads the visits of the picked day again.
    void reloadList() override;

    void addClick();
    void leaveClick();
    void deleteClick();
    void printClick();
    // The day's list as printed: the template titled with the day, and the texts of the shown rows.
    ReportTemplateResult dayReport(QList<QStringList> *rows) const;

protected:
    QString listStatement() const override;
    void opened() override;

private:
    QWidget *buildInputPanel();

    const LoginState &m_login;
    QString m_templateFolder;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_identity = nullptr;
    QLineEdit *m_phone = nullptr;
    ResidentChooser *m_visited = nullptr;
    QDateTimeEdit *m_timeIn = nullptr;
    // The operator changed 来访时间; untouched, a visit is recorded at the moment of 登记.
    bool m_timeTyped = false;
    void showNow();
    DatePicker *m_day = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_leave = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
};
