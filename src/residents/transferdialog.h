#pragma once

#include "residents/lodgingstore.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class RoomPicker;

// 调房: the target building, floor and room of one resident, the rooms listed with their free beds. 确定
// hands the target to apply(), which writes it (asking its questions); the dialog closes only when it
// was written, so a refused or cancelled target can be changed at once.
class TransferDialog : public QDialog
{
    Q_OBJECT
public:
    TransferDialog(const QSqlDatabase &db, const QString &resident, const LodgingPlace &current,
                   std::function<bool(const LodgingPlace &)> apply, QWidget *parent = nullptr);

    LodgingPlace target() const;

private:
    RoomPicker *m_picker;
    std::function<bool(const LodgingPlace &)> m_apply;
};
