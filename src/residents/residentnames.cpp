/*
 * Builds the name lists that the front desk's questions show: namesPreview shortens a list, and
 * checkOutQuestion wraps two previews in the check-out question.
 */
#include "residents/residentnames.h"

QString namesPreview(const QStringList &names, int shown)
{
    QString text = names.mid(0, shown).join(QStringLiteral("、"));
    // Example: seven names with shown 5 give the first five followed by 等7人; the count is of the
    // whole list.
    if (names.size() > shown)
        text += QStringLiteral("等%1人").arg(names.size());
    return text;
}

QString checkOutQuestion(const QStringList &lodged, const QStringList &alreadyOut)
{
    QString text =
        QStringLiteral("确定要为%1人办理退房吗？\n%2").arg(lodged.size()).arg(namesPreview(lodged));
    if (!alreadyOut.isEmpty())
        text += QStringLiteral("\n已退房的%1人跳过：%2").arg(alreadyOut.size()).arg(namesPreview(alreadyOut));
    return text;
}
