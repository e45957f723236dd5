/*
 * Lists, adds and deletes water and electricity readings in shuidianfei, each tied to a room of
 * fjset through fj_id. addReading checks three things in order: that the room parts are given,
 * that the four amounts are valid, and that the room exists. A failed check returns a message and
 * writes nothing.
 */
#include "utilities/readingstore.h"

#include "core/numbers.h"
#include "core/text.h"
#include "db/lookup.h"
#include "db/sql.h"

#include <QRegularExpression>

QString readingsListStatement()
{
    // An inner join on fj_id, so a reading whose room row is gone is not listed.
    return QStringLiteral("select a.id,a.fj_id,a.sfpcrq,a.sf,a.df,a.csbz,a.czy,\n"
                          "shuifeijine,dianfeijine,\n"
                          "b.louceng,b.fangjianhao,b.louhao\n"
                          "from shuidianfei as a ,fjset  as b\n"
                          " on a.fj_id=b.id");
}

// Texts made only of blanks count as missing, and only the first missing part is named. A room
// number with no floor and no building gives "楼层号没有输入".
QString missingRoomPart(const QString &louhao, const QString &louceng, const QString &fangjianhao)
{
    // The room is tested first and the building last, as operators are used to.
    if (fangjianhao.trimmed().isEmpty())
        return QStringLiteral("房间号没有输入");
    if (louceng.trimmed().isEmpty())
        return QStringLiteral("楼层号没有输入");
    if (louhao.trimmed().isEmpty())
        return QStringLiteral("楼号没有输入");
    return QString();
}

QString addReading(const QSqlDatabase &db, const ReadingInput &input)
{
    const QString missing = missingRoomPart(input.louhao, input.louceng, input.fangjianhao);
    if (!missing.isEmpty())
        return missing;

    const struct
    {
        const QString &text;
        QString label;
    } amounts[] = {
        {input.sf, QStringLiteral("水量")},
        {input.df, QStringLiteral("电量")},
        {input.shuifeijine, QStringLiteral("水费金额")},
        {input.dianfeijine, QStringLiteral("电费金额")},
    };
    QString stored[4];
    // Amounts are checked in the order sf, df, shuifeijine, dianfeijine. The first one
    // readStoredAmount refuses is named with its trimmed text. stored keeps the text it gives back
    // for each.
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> value = readStoredAmount(amounts[i].text);
        if (!value)
            return QStringLiteral("%1“%2”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！")
                .arg(amounts[i].label, trimBlanks(amounts[i].text));
        stored[i] = *value;
    }

    // The room is matched on its trimmed building, floor and number.
    const std::optional<int> room =
        findRoom(db, trimBlanks(input.louhao), trimBlanks(input.louceng), trimBlanks(input.fangjianhao));
    if (!room)
        return QStringLiteral("没有该房间号！");

    // sfpcrq is stored at midnight of the chosen day and its time is dropped. Readings of the same
    // day are therefore ordered by id, the order in which they were added.
    runChange(db,
              QStringLiteral("insert into shuidianfei(fj_id, sfpcrq, sf, df, shuifeijine,dianfeijine,czy)\n"
                             "values(:fj_id, :sfpcrq, :sf, :df,  :shuifeijine,:dianfeijine,:czy)"),
              {{QStringLiteral("fj_id"), *room},
               {QStringLiteral("sfpcrq"), QDateTime(input.sfpcrq.date(), QTime(0, 0))},
               {QStringLiteral("sf"), stored[0]},
               {QStringLiteral("df"), stored[1]},
               {QStringLiteral("shuifeijine"), stored[2]},
               {QStringLiteral("dianfeijine"), stored[3]},
               {QStringLiteral("czy"), input.czy}});
    return QString();
}

void deleteReading(const QSqlDatabase &db, int id)
{
    // An id that matches no row changes nothing.
    runChange(db, QStringLiteral("delete from shuidianfei\nwhere id=:id"), {{QStringLiteral("id"), id}});
}
