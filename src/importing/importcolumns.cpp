/*
 * Describes the importable fields of residents and rooms and maps a sheet's header titles onto
 * them. Each field is a column name, a shown title, other accepted titles and a required flag. A
 * ColumnMapping holds one sheet column per field, in the field list's order, with -1 for none.
 * matchColumns builds it from normalised titles, missingRequired checks it, and mappedCell reads a
 * row through it.
 */
#include "importing/importcolumns.h"

#include "core/equipment.h"

#include <QSet>

namespace {

ImportField field(const char *column, const QString &title, QStringList others = {}, bool required = false)
{
    return ImportField{QString::fromLatin1(column), title, std::move(others), required};
}

} // namespace

const QList<ImportField> &residentImportFields()
{
    // Built once; the order here is the order of every resident ColumnMapping.
    static const QList<ImportField> fields = {
        field("xingming", QStringLiteral("姓名"), {QStringLiteral("名字")}, true),
        field("sex", QStringLiteral("性别")),
        field("moblie", QStringLiteral("手机"),
              {QStringLiteral("手机号"), QStringLiteral("手机号码"), QStringLiteral("电话"),
               QStringLiteral("联系电话")}),
        field("bumen", QStringLiteral("部门"), {QStringLiteral("单位"), QStringLiteral("所在部门")}),
        field("louhao", QStringLiteral("楼号"), {QStringLiteral("楼栋"), QStringLiteral("楼")}, true),
        field("louceng", QStringLiteral("楼层"), {QStringLiteral("层")}, true),
        field("fangjianhao", QStringLiteral("房间"),
              {QStringLiteral("房号"), QStringLiteral("房间号"), QStringLiteral("房间号码")}, true),
        field("chuanghao", QStringLiteral("身份证"),
              {QStringLiteral("身份证号"), QStringLiteral("身份证号码"), QStringLiteral("证件号码")}),
        field("ruzhushijian", QStringLiteral("入住时间"),
              {QStringLiteral("入住日期"), QStringLiteral("入住")}),
    };
    return fields;
}

const QList<ImportField> &roomImportFields()
{
    static const QList<ImportField> fields = [] {
        QList<ImportField> f = {
            field("louhao", QStringLiteral("楼号"), {QStringLiteral("楼栋"), QStringLiteral("楼")}, true),
            field("louceng", QStringLiteral("楼层"), {QStringLiteral("层")}, true),
            field("fangjianhao", QStringLiteral("房间"), {QStringLiteral("房号"), QStringLiteral("房间号")},
                  true),
            field("biaopei", QStringLiteral("标配人数"),
                  {QStringLiteral("标配"), QStringLiteral("床位"), QStringLiteral("床位数")}, true),
        };
        // Equipment kinds follow the four fixed fields as optional fields with no other titles.
        for (const EquipmentKind &kind : equipmentKinds())
            f.append(ImportField{kind.field, kind.caption, {}, false});
        return f;
    }();
    return fields;
}

QString titleKey(const QString &title)
{
    QString key;
    for (const QChar c : title) {
        // Drops whitespace, control characters and the ideographic space, and lowercases the rest,
        // so "房间 号" and "房间号" match.
        if (c.isSpace() || c.unicode() < 0x20 || c == u'\u3000')
            continue;
        key += c.toLower();
    }
    // Example: "房间号 (A):" becomes "房间号(a):", loses its colon, then its bracketed part, leaving
    // "房间号"; a title that starts with a bracket is kept whole.
    while (key.endsWith(u':') || key.endsWith(u'：'))
        key.chop(1);
    for (const auto &[open, close] : {std::pair{u'(', u')'}, std::pair{u'（', u'）'}}) {
        const qsizetype at = key.indexOf(open);
        if (at > 0 && key.endsWith(close))
            key.truncate(at);
    }
    return key;
}

ColumnMapping matchColumns(const QList<ImportField> &fields, const QStringList &titles)
{
    // Each column serves at most one field, and a field takes the leftmost free column whose key
    // matches.
    ColumnMapping mapping(fields.size(), -1);
    QSet<int> used;
    // Own titles first, so that "楼" in a sheet with "楼号" does not take the building away.
    for (const bool own : {true, false}) {
        // Example: with titles "楼" and "楼号", the first pass maps 楼号 to column 1, the building is
        // skipped in the second pass, and "楼" stays unused.
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (mapping.at(f) >= 0)
                continue;
            QSet<QString> keys;
            if (own)
                keys.insert(titleKey(fields.at(f).title));
            else
                for (const QString &other : fields.at(f).otherTitles)
                    keys.insert(titleKey(other));
            for (int c = 0; c < titles.size(); ++c) {
                if (!used.contains(c) && keys.contains(titleKey(titles.at(c)))) {
                    mapping[f] = c;
                    used.insert(c);
                    break;
                }
            }
        }
    }
    return mapping;
}

QStringList missingRequired(const QList<ImportField> &fields, const ColumnMapping &mapping)
{
    QStringList missing;
    for (qsizetype f = 0; f < fields.size(); ++f)
        if (fields.at(f).required && (f >= mapping.size() || mapping.at(f) < 0))
            missing << fields.at(f).title;
    return missing;
}

QString mappedCell(const ColumnMapping &mapping, int fieldIndex, const SheetRow &row)
{
    // An index outside the mapping, or an unmapped field, reads as empty text.
    if (fieldIndex < 0 || fieldIndex >= mapping.size())
        return QString();
    const int column = mapping.at(fieldIndex);
    return column >= 0 ? row.text(column) : QString();
}

QString shownCell(const QString &text)
{
    constexpr qsizetype quoted = 30;
    // Example: a 31-character text shows as its first 30 characters followed by "…".
    return text.size() > quoted ? text.left(quoted) + QStringLiteral("…") : text;
}
