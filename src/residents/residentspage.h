#pragma once

#include "accounts/loginstate.h"
#include "grid/listpage.h"
#include "residents/residentstore.h"

#include <functional>

class CheckedDatePicker;
class DatePicker;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RoomPicker;

// The residents page: the input panel "数据输入" and the residents grid over the whole of ryxx.
class ResidentsPage : public ListPage
{
    Q_OBJECT
public:
    ResidentsPage(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    // Where "ryb.apt" is looked for; the executable's folder unless set.
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    QString templateFolder() const { return m_templateFolder; }
    // Where 分配床位 reads its notice template.
    void setNoticeTemplateFolder(const QString &folder) { m_noticeTemplateFolder = folder; }
    QString noticeTemplateFolder() const { return m_noticeTemplateFolder; }

    // 新 增 empties the panel; 保存, 修改, 删除 and 打印 act on the panel or the selected rows.
    void newClick();
    void saveClick();
    void modifyClick();
    void deleteClick();
    void printClick();
    // 退房 of the selected residents, 调房 of the selected one.
    void checkOutClick();
    void transferClick();
    // Loads the double-clicked resident into the panel.
    void onRowDoubleClicked();
    // The footer's 入住 and 退房人数 over the rows the grid shows.
    void recountCheckedOut();
    // A cell's text as shown: a lodged resident's 退房时间 stays empty.
    QString shownCellText(int sourceRow, int column, const QString &text) const;
    // The panel's building or floor chosen: the floors or rooms listed again.
    void onBuildingChosen();
    void onFloorChosen();
    void qikong();
    // An empty panel with the room filled in, ready for a check-in into it.
    void prefillRoom(const LodgingPlace &place);
    // "导入": a list of residents from a spreadsheet.
    void openImport();
    void openIntake();

signals:
    // The occupancy table was rebuilt after a change of residents.
    void occupancyChanged();

protected:
    QString listStatement() const override;
    QString sliceStatement() const override;
    void opened() override;

private:
    QWidget *buildPanel();
    void buildGrid();
    ResidentInput panelInput() const;
    enum class Refill
    {
        None,
        Buildings,               // the departments kept as they are
        BuildingsAndDepartments, // the departments read again: a pass over every resident
    };
    void refillBuildingsAndDepartments(bool emptyDepartmentsFirst,
                                       Refill refill = Refill::BuildingsAndDepartments);
    // Whether a write of one resident from department `before` to `after` may change the departments list:
    // only when it brings one not listed yet, or leaves another.
    Refill refillAfterWrite(const QString &before, const QString &after) const;
    // After a write: the panel emptied, the drop-downs refilled as asked, the rows of `changedIds` brought
    // up to date in the list (the whole list when none are named), `keptIds` chosen.
    void afterChange(Refill refill, bool emptyDepartmentsFirst, const QList<int> &changedIds,
                     const QList<int> &keptIds = {});
    // The selected rows' ids and names, in shown order.
    QList<int> selectedIds() const;
    QStringList namesOf(const QList<int> &sourceRows) const;
    // Runs a save, modify or transfer, asking each question it returns (over parent, the page unless
    // given) and running it again on 确定; false when refused or cancelled (after its message), nothing
    // written then.
    // The id written, 0 when nothing was.
    int writeAsking(const std::function<ResidentResult(ResidentConsent)> &write, QWidget *parent = nullptr);
    // An identity number that looks mistyped is asked about before a save (Enter keeps the input to
    // correct it); false when the operator chose to correct it.
    bool identityNumberAccepted(const QString &number, const QString &stored = QString());

    const LoginState &m_login;
    QString m_templateFolder;
    QString m_noticeTemplateFolder;
    int m_loadedId = 0; // the row loaded into the panel by a double-click; 0 when none
    QString m_loadedDepartment;
    QString m_loadedIdentity;
    QString m_loadedMobile;
    QStringList m_panelShown; // the panel's texts as loaded or emptied; anything else was typed
    QStringList panelTexts() const;

    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    QLineEdit *m_mobile = nullptr;
    QComboBox *m_department = nullptr;
    QPlainTextEdit *m_identity = nullptr;
    RoomPicker *m_picker = nullptr;
    QComboBox *m_building = nullptr;
    QComboBox *m_floor = nullptr;
    QComboBox *m_room = nullptr;
    DatePicker *m_checkIn = nullptr;
    CheckedDatePicker *m_checkOut = nullptr;
};
