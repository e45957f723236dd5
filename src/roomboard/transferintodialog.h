#pragma once

#include "residents/lodgingstore.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class ResidentChooser;

// 调房 into a chosen room: the operator finds a lodged resident (name or identity number); 确定 hands the
// resident's key to apply(), which moves him (asking its questions). The dialog closes only once he was
// moved, so a refused or cancelled move can be tried with another resident at once.
class TransferIntoDialog : public QDialog
{
    Q_OBJECT
public:
    TransferIntoDialog(const QSqlDatabase &db, const LodgingPlace &target, std::function<bool(int)> apply,
                       QWidget *parent = nullptr);

    ResidentChooser *chooser() const { return m_chooser; }

private:
    ResidentChooser *m_chooser;
    std::function<bool(int)> m_apply;
};
