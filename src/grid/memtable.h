#pragma once

#include "db/sql.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVector>

// An in-memory list: a full copy of a statement's rows, never edited in place. Each cell keeps its typed
// value (RawRole) apart from its display text, so sorting and sums use numbers and dates.
class MemTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        RawRole = Qt::UserRole + 1, // the typed value: qlonglong, double, QString, QDateTime or null
    };

    explicit MemTable(QObject *parent = nullptr);

    // Fields read as date-times (either stored form; NULL or empty as the zero date) and shown in the
    // program's date format. Other fields keep the engine's type, so text columns sort as text.
    void setDateTimeFields(const QStringList &fields);

    // Reload: runs the statement again and replaces every row.
    void load(const QSqlDatabase &db, const QString &statement, const SqlParams &params = {});
    // Brings the rows of the given keys up to date without reloading the others: `rowStatement` selects
    // the same fields as the loaded statement for the one key bound to ":key". A row found replaces the
    // row with that key, or is added at the end (new keys are the largest); a key not found removes its
    // row. Many keys at once reload the whole list with the last statement instead.
    void refreshRows(const QSqlDatabase &db, const QString &keyField, const QList<qint64> &keys,
                     const QString &rowStatement);
    void clear();
    // Replaces every row with values made elsewhere (a file's preview): the fields and the cells row by row.
    void setRows(const QStringList &fields, QVector<QVariant> cells);

    int fieldIndex(const QString &field) const; // case-insensitive; -1 when absent
    QStringList fieldNames() const;
    QVariant value(int row, const QString &field) const; // typed
    QString text(int row,
                 const QString &field) const; // as shown: trimmed text, dates as yyyy-MM-dd[ hh:mm:ss]

    // Fast access for the grid: the typed value by field index, and whether a field reads as date-times.
    const QVariant &cell(int row, int column) const { return m_cells.at(row * m_fields.size() + column); }
    bool isDateTimeField(int column) const;
    bool isDateTimeField(const QString &field) const { return m_dateTimeFields.contains(field.toLower()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row count without a virtual call or a division: a sort asks for it twice per comparison.
    int rows() const { return m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void reloaded();

private:
    int rowOfKey(int keyColumn, qint64 key) const;
    void appendRow(const QSqlQuery &query, QVector<QVariant> &cells) const;
    // After every change of the cells, before the model's end signal.
    void countRows() { m_rows = m_fields.isEmpty() ? 0 : int(m_cells.size() / m_fields.size()); }

    QStringList m_fields;
    QString m_statement;
    SqlParams m_params;
    QSet<QString> m_dateTimeFields;
    QVector<QVariant> m_cells;  // row-major
    QVector<bool> m_isDateTime; // by field index
    int m_rows = 0;
};
