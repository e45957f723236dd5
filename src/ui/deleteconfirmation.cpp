/*
 * Refuses at once without the delete right. Otherwise it asks each question in turn and stops at
 * the first one that is not confirmed.
 */
#include "ui/deleteconfirmation.h"

#include "ui/info.h"

bool confirmDelete(bool mayDelete, QWidget *parent, const QStringList &questions)
{
    if (!mayDelete) {
        info(QStringLiteral("没有删除权限！？"), parent);
        return false;
    }
    for (const QString &question : questions)
        // Enter alone never deletes.
        if (info(question, parent, InfoAnswer::Cancel) != InfoAnswer::Ok)
            return false;
    return true;
}
