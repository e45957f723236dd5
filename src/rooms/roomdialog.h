#pragma once

#include "accounts/loginstate.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class QComboBox;
class QLineEdit;
class QPushButton;
class AmountEdit;
class DatePicker;
class WholeNumberEdit;
struct RoomDetails;

// The room setup dialog: creates one room or a whole block ("add"), or rewrites one room ("edit").
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    TForm3(const QSqlDatabase &db, const LoginState &login, QWidget *parent = nullptr);

    enum class Mode
    {
        Add,  // one room or a block of rooms
        Edit, // the room of setRoomId
    };
    void setMode(Mode mode);
    void setRoomId(int id);
    // The edit fill: texts as the inputs show them.
    void setRoom(const QString &louhao, const QString &louceng, const QString &fangjianhao,
                 const QString &biaopei);
    void setReading(const QDateTime &sfpcrq, const QString &sf, const QString &df);
    void setCounts(const QStringList &counts);

    // "保 存": checks, then the batch or the edit; a successful save closes the dialog.
    void saveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool readAmount(const AmountEdit *input, const QString &caption, QString *amount);
    bool readAmounts(RoomDetails &details);
    bool readFields(RoomDetails &details);
    void createBatch();
    void saveEdit();

    QSqlDatabase m_db;
    const LoginState &m_login;
    Mode m_mode = Mode::Add;
    int m_roomId = 0;
    QComboBox *m_louhao;
    QLineEdit *m_louceng;
    QLineEdit *m_fangjianhao;
    QLineEdit *m_biaopei;
    DatePicker *m_sfpd;
    AmountEdit *m_sf;
    AmountEdit *m_df;
    QList<WholeNumberEdit *> m_counts;
    QPushButton *m_save;
    QPushButton *m_exit;
};
