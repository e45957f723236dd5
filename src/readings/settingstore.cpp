/*
 * Reads and writes named settings as rows of the table shezhi, with xiang as the key and zhi as
 * the value, and checks and saves the water and electricity unit prices on top of that.
 * readSetting gives the empty text both for a missing key and for a missing table. writeSettings
 * wraps storeSettings and one log entry in a single Transaction, and skips all of it when every
 * value is empty and the table does not exist yet. storeSettings creates the table on demand, then
 * deletes or upserts each key. saveUnitPrices checks both prices before anything is written, then
 * logs the old and new values.
 */
#include "readings/settingstore.h"

#include "core/numbers.h"
#include "core/text.h"
#include "db/dialect.h"
#include "db/registry.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <algorithm>

namespace {

// The keys under which the two unit prices are stored in column xiang.
const QString waterKey = QStringLiteral("shuijia");
const QString electricityKey = QStringLiteral("dianjia");

bool hasSettingsTable(const QSqlDatabase &db)
{
    return tableExists(db, QStringLiteral("shezhi"));
}

} // namespace

QString readSetting(const QSqlDatabase &db, const QString &key)
{
    // Without the table every key reads as unset, so callers cannot tell a missing table from a
    // missing key.
    if (!hasSettingsTable(db))
        return QString();
    QSqlQuery query = runSelect(db, QStringLiteral("select zhi from shezhi where xiang=:xiang"),
                                {{QStringLiteral("xiang"), key}});
    return query.next() ? readText(query, QStringLiteral("zhi")) : QString();
}

void writeSettings(const QSqlDatabase &db, const QList<QPair<QString, QString>> &values,
                   const OperationEntry &entry)
{
    // Clearing settings that were never stored leaves the file as it is.
    const bool anyValue =
        std::any_of(values.begin(), values.end(), [](const auto &v) { return !v.second.isEmpty(); });
    // Example: clearing both prices on a file that has no shezhi gives anyValue false and no
    // table, so nothing is created or logged. One non-empty value makes storeSettings create the
    // table.
    if (!anyValue && !hasSettingsTable(db))
        return;
    // The stored values and the log entry are written and committed together.
    Transaction transaction(db);
    storeSettings(db, values);
    logChange(db, entry);
    transaction.commit();
}

void storeSettings(const QSqlDatabase &db, const QList<QPair<QString, QString>> &values)
{
    // Runs before the loop so that both the deletes and the upserts find the table. It also runs
    // when every value is empty but the table already exists.
    ensureTable(db, QStringLiteral("shezhi"));
    for (const auto &[key, value] : values) {
        // An empty value removes the row instead of storing empty text. Reading it back still
        // gives the empty text, through readSetting's missing-key path.
        if (value.isEmpty())
            runChange(db, QStringLiteral("delete from shezhi where xiang=:xiang"),
                      {{QStringLiteral("xiang"), key}});
        else
            runChange(db,
                      upsertStatement(engineOf(db), QStringLiteral("shezhi"), QStringLiteral("xiang"),
                                      QStringLiteral("zhi")),
                      {{QStringLiteral("xiang"), key}, {QStringLiteral("zhi"), value}});
    }
}

UnitPrices readUnitPrices(const QSqlDatabase &db)
{
    return {readSetting(db, waterKey), readSetting(db, electricityKey)};
}

QString saveUnitPrices(const QSqlDatabase &db, const UnitPrices &prices, const QString &account)
{
    // Pairs each typed text, by reference, with the label that names it in a refusal.
    const struct
    {
        const QString &text;
        QString label;
    } inputs[] = {{prices.water, QStringLiteral("水价")}, {prices.electricity, QStringLiteral("电价")}};
    QStringList stored;
    for (const auto &input : inputs) {
        // readStoredAmount gives the text to store, or nullopt to refuse. The water price is
        // checked first, so when both are bad only its message is returned, and nothing is
        // written.
        const std::optional<QString> value = readStoredAmount(input.text);
        if (!value)
            return QStringLiteral("%1“%2”不是有效的数字（不小于 0、小于 10^12、最多 4 位小数）！")
                .arg(input.label, trimBlanks(input.text));
        stored << *value;
    }
    // Read before writing so that the summary compares the stored prices with the new ones.
    const UnitPrices before = readUnitPrices(db);
    const QString summary = changeSummary({{QStringLiteral("水价"), before.water, stored.at(0)},
                                           {QStringLiteral("电价"), before.electricity, stored.at(1)}});
    // Written and logged even when nothing changed; the log then records "单价未改变".
    writeSettings(db, {{waterKey, stored.at(0)}, {electricityKey, stored.at(1)}},
                  {account,
                   QStringLiteral("修改单价"),
                   {},
                   {},
                   {},
                   {},
                   summary.isEmpty() ? QStringLiteral("单价未改变") : summary});
    return QString();
}
