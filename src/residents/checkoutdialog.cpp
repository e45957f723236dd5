#include "residents/checkoutdialog.h"

#include "ui/datepicker.h"
#include "ui/fonts.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CheckOutDialog::CheckOutDialog(const QString &question, QWidget *parent) : QDialog(parent)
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
    cancel->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

QDateTime CheckOutDialog::when() const
{
    return m_date->dateTime();
}
