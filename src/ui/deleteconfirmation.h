#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every delete needs the delete right ("没有删除权限！？" without it) and then "确定" to each question;
// 取消 is each question's default button.
bool confirmDelete(bool mayDelete, QWidget *parent,
                   const QStringList &questions = {QStringLiteral("请确认要删除！？")});
