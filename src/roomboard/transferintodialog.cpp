/*
 * Builds the 调房 dialog: a label naming the target room by building, floor and room number above a
 * ResidentChooser, then 确定 and 取消. 确定 reads the chosen resident's key, refuses with a message when
 * none is chosen, and otherwise passes the key to the apply callback given at construction. The
 * dialog is accepted only when that callback returns true; 取消 rejects it.
 */
#include "roomboard/transferintodialog.h"

#include "residents/residentchooser.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TransferIntoDialog::TransferIntoDialog(const QSqlDatabase &db, const LodgingPlace &target,
                                       std::function<bool(int)> apply, QWidget *parent)
    : QDialog(parent), m_chooser(new ResidentChooser(db, QStringLiteral("boardTransfer"), this)),
      m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("boardTransferDialog"));
    setWindowTitle(QStringLiteral("调房"));
    setFont(yaheiFont(12));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *into =
        new QLabel(QStringLiteral("%1 %2 %3").arg(target.louhao, target.louceng, target.fangjianhao), this);
    into->setObjectName(QStringLiteral("boardTransferTarget"));
    form->addRow(QStringLiteral("调入房间"), into);
    form->addRow(QStringLiteral("人员"), m_chooser);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("boardTransferOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, reported([this] {
                const int id = m_chooser->residentId();
                // A key of 0 stands for no choice: the message is shown and the dialog stays open,
                // so apply is never called without a resident.
                if (id == 0) {
                    info(QStringLiteral("请先选择要调入的人员！"), this);
                    return;
                }
                // A false answer keeps the dialog open with the chooser as it was, so the operator
                // can pick another resident at once.
                if (m_apply(id))
                    accept();
            }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(340);
    m_chooser->refill();
}
