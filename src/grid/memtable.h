#pragma once

#include "db/sql.h"
#include "grid/cellcolumn.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

class QTimer;

// An in-memory list: a full copy of a statement's rows, never edited in place. Each cell keeps its typed
// value (RawRole) apart from its display text, so sorting and sums use numbers and dates. The cells are
// held column by column, a word each (grid/cellcolumn.*): a million residents fit in about 200 MB.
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
    // Reads a long list a slice at a time, so that a page opens on its first rows: the first slice now, the
    // others from the event loop. `sliceStatement` selects the rows whose `keyField` is above :after, in key
    // order, at most :rows of them; `statement` is the whole list, read again when many rows change.
    void loadInSlices(const QSqlDatabase &db, const QString &statement, const QString &sliceStatement,
                      const QString &keyField);
    // False while slices are still to be read.
    bool isWhole() const { return m_sliceStatement.isEmpty(); }
    // Reads every slice not read yet, now; `progress` is told the rows read so far after each.
    void readRest(const std::function<void(int rows)> &progress = {});
    // The rows of the first slice and of each later one.
    void setSliceRows(int first, int later);
    void clear();
    // Replaces every row with values made elsewhere (a file's preview): the fields and the cells row by row.
    void setRows(const QStringList &fields, QVector<QVariant> cells);

    int fieldIndex(const QString &field) const; // case-insensitive; -1 when absent
    QStringList fieldNames() const;
    QVariant value(int row, const QString &field) const; // typed
    QString text(int row,
                 const QString &field) const; // as shown: trimmed text, dates as yyyy-MM-dd[ hh:mm:ss]

    // Fast access for the grid: the typed value by field index, and whether a field reads as date-times.
    QVariant cell(int row, int column) const { return m_columns.at(column).at(row); }
    // The row whose key field holds that number, or -1; by halves in a list read in key order.
    int rowWithKey(const QString &keyField, qint64 key) const;
    // A field's cells in place, for walks over every row.
    const CellColumn &column(int field) const { return m_columns.at(field); }
    bool isDateTimeField(int column) const;
    bool isDateTimeField(const QString &field) const { return m_dateTimeFields.contains(field.toLower()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row count without a virtual call or a division: a sort asks for it twice per comparison.
    int rows() const { return m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Bytes the cells hold, for the benchmark's account of memory.
    qsizetype cellBytes() const;

signals:
    void reloaded();
    // The last slice of a list read in slices is in.
    void wholeRead();

private:
    int rowOfKey(int keyColumn, qint64 key) const;
    // Appends the next slice of at most `rows` rows; the list is whole once a slice comes back short.
    void readSlice(int rows);
    // After a slice: the next one asked for from the event loop, or, after the last, the list whole.
    void afterSlice(bool last);
    void stopSlices();
    // After every change of the cells, before the model's end signal.
    void countRows() { m_rows = m_columns.isEmpty() ? 0 : int(m_columns.constFirst().size()); }

    QStringList m_fields;
    QString m_statement;
    SqlParams m_params;
    QSet<QString> m_dateTimeFields;
    QVector<CellColumn> m_columns; // by field index
    // A list read in slices: the statement of the next slice until the last is in, the key of the last
    // row read.
    QSqlDatabase m_sliceDb;
    QString m_sliceStatement;
    QString m_sliceKeyField;
    qint64 m_lastKey = 0;
    int m_firstSlice = 20000;
    int m_laterSlice = 50000;
    QTimer *m_sliceTimer;
    int m_rows = 0;
};
