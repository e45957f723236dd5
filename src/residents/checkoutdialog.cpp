/*
 * Builds the check-out dialog from the question text, a date picker and the 确定 and 取消 buttons. 确定
 * goes through tryCheckOut, which passes when() to the attempt callback. An empty reply accepts
 * the dialog. Any other text is shown, and the dialog stays open for another date.
 */
#include "residents/checkoutdialog.h"

#include "ui/datepicker.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CheckOutDialog::CheckOutDialog(const QString &question, Attempt attempt, QWidget *parent)
    : QDialog(parent), m_attempt(std::move(attempt))
{
    setObjectName(QStringLiteral("checkOutDialog"));
    setWindowTitle(QStringLiteral("退房"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(question, this);
    text->setObjectName(QStringLiteral("checkOutQuestion"));
    text->setWordWrap(true);
    text->setFont(yaheiFont(12));
    layout->addWidget(text);

    m_date = new DatePicker(this);
    m_date->setObjectName(QStringLiteral("checkOutDate"));
    // Today is the preselected check-out date.
    m_date->setDate(QDate::currentDate());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("退房时间"), m_date);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    // Enter alone never checks anybody out.
    ok->setAutoDefault(false);
    // With 取消 as the default button, pressing Enter rejects the dialog.
    cancel->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    ok->setObjectName(QStringLiteral("checkOutOk"));
    connect(ok, &QPushButton::clicked, this, reported([this] { tryCheckOut(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

void CheckOutDialog::tryCheckOut()
{
    // Without an attempt callback the refusal text is empty, so 确定 simply accepts the dialog.
    const QString refusal = m_attempt ? m_attempt(when()) : QString();
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    info(refusal, this);
    // Focus goes back to the picker so the operator can change the refused date at once.
    m_date->setFocus();
}

QDateTime CheckOutDialog::when() const
{
    return m_date->dateTime();
}
