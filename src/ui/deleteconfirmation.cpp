#include "ui/deleteconfirmation.h"

#include "ui/info.h"

bool confirmDelete(bool mayDelete, QWidget *parent, const QStringList &questions)
{
    if (!mayDelete) {
        info(QStringLiteral("没有删除权限！？"), parent);
        return false;
    }
    for (const QString &question : questions)
        if (info(question, parent) != InfoAnswer::Ok)
            return false;
    return true;
}
