#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// A lodged resident as the ledgers pick one: key, name, identity number and room texts, trimmed.
struct LodgedResident
{
    int id = 0;
    QString xingming;
    QString chuanghao; // the identity number, kept in this column by the residents page
    QString louhao;
    QString louceng;
    QString fangjianhao;

    // "张三　1号楼 2楼 201" for a drop-down item.
    QString label() const;
};

// The lodged residents whose name or identity number contains the text (blanks around ignored), by name;
// every lodged resident for an empty text. At most `limit` rows.
QList<LodgedResident> findLodgedResidents(const QSqlDatabase &db, const QString &text, int limit = 100);

// The resident with that key when still lodged.
std::optional<LodgedResident> lodgedResident(const QSqlDatabase &db, int id);
