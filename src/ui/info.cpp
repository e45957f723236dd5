/*
 * Shows modal message boxes over the window of the parent widget, or over the active window when
 * no parent is given. info waits for a choice and returns it as an InfoAnswer value; notice only
 * waits for the box to close.
 */
#include "ui/info.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int info(const QString &text, QWidget *parent, int defaultAnswer)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示信息"), text, QMessageBox::NoButton,
                    parent ? parent->window() : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("info"));
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(defaultAnswer == InfoAnswer::Cancel ? cancel : ok);
    box.exec();
    // Any way of closing other than pressing 确定 answers Cancel.
    return box.clickedButton() == ok ? InfoAnswer::Ok : InfoAnswer::Cancel;
}

void notice(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示信息"), text, QMessageBox::NoButton,
                    parent ? parent->window() : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("notice"));
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box.exec();
}
