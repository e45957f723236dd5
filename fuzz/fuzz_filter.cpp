// The filter cells of a grid over a list of awkward values: any text is read without a fault, and the
// cells together pick exactly the rows that each cell alone lets through.
#include "db/sql.h"
#include "fuzzcheck.h"
#include "grid/filterexpression.h"
#include "grid/memtable.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>

namespace {

QSqlDatabase sample;
MemTable *list = nullptr;

// Texts, numbers, dates in both stored forms, blanks and NULLs, as the lists hold them.
void fillSample()
{
    sample = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
    sample.setDatabaseName(QStringLiteral(":memory:"));
    sample.open();
    runChange(sample, QStringLiteral("create table t(id integer primary key, name text, beds integer, "
                                     "amount numeric, day text)"));
    const char *const rows[] = {
        "'张三', 2, 12.5, '2016-02-13 00:00:00.000'",
        "'李四 ', 4, '1,234', '2016-02-13'",
        "' 101', 0, -3, ''",
        "'', null, null, null",
        "null, 10, 0.1, '1899-12-30'",
        "'abc', -1, 1e3, '2016-13-40'",
        "'O''Brien', 3, '12', '2023-07-01 08:30:00.000'",
        "'100%_', 2, 7, 'x'",
        "'2016-02-13', 1, 2, '0000-01-01'",
        "'\t中\t', 5, 5.0, '2016-2-3'",
    };
    for (const char *row : rows)
        runChange(
            sample,
            QStringLiteral("insert into t(name, beds, amount, day) values(%1)").arg(QString::fromUtf8(row)));
    list = new MemTable;
    list->setDateTimeFields({QStringLiteral("day")});
    list->load(sample, QStringLiteral("select * from t order by id"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    fillSample();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    // One cell per field, the text cut at line breaks.
    const QStringList cells = input.split(QLatin1Char('\n'));
    const QStringList fields = {QStringLiteral("name"), QStringLiteral("beds"), QStringLiteral("amount"),
                                QStringLiteral("day")};
    FilterExpression filter;
    for (int i = 0; i < cells.size() && i < fields.size(); ++i)
        filter.add(fields.at(i), cells.at(i));
    filter.resolve(*list);

    QSet<int> together;
    for (int row = 0; row < list->rowCount(); ++row)
        if (filter.accepts(*list, row))
            together.insert(row);
    QSet<int> eachAlone;
    for (int row = 0; row < list->rowCount(); ++row)
        eachAlone.insert(row);
    for (int i = 0; i < cells.size() && i < fields.size(); ++i) {
        FilterExpression one;
        one.add(fields.at(i), cells.at(i));
        one.resolve(*list);
        for (int row = 0; row < list->rowCount(); ++row)
            if (!one.accepts(*list, row))
                eachAlone.remove(row);
    }
    require(together == eachAlone, "the cells together pick the rows each cell alone lets through", input);
    return 0;
}
