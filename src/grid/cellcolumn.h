#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

// One field of an in-memory list, a million rows without an object per cell: each cell is one 64-bit word
// holding NULL, a whole number, the place of a value the column shares (a repeated short text, a date, a
// real) or the place of its text in the column's UTF-8 bytes. A cell is made a QVariant only when read.
//
// Cells are typed as the list keeps them: whole numbers as qlonglong, texts with the blanks around them
// trimmed (NULL stays NULL, an empty text stays a text), and in a date-time column every cell a QDateTime
// (NULL, blank and the zero date as the zero date).
class CellColumn
{
public:
    explicit CellColumn(bool dateTimes = false) : m_dateTimes(dateTimes) {}

    bool isDateTime() const { return m_dateTimes; }
    qsizetype size() const { return m_words.size(); }
    void reserve(qsizetype rows) { m_words.reserve(rows); }

    QVariant at(qsizetype row) const;

    // Reads for walks over every row (sort keys, filters, sums) with no QVariant per cell. A cell is NULL,
    // a whole number, one of the column's shared values (texts that repeat, dates, reals) or a text of its
    // own, kept as UTF-8.
    enum class Kind
    {
        Null,
        Integer,
        Shared,
        Text,
    };
    Kind kindAt(qsizetype row) const { return Kind(m_words.at(row) >> tagShift); }
    qint64 integerAt(qsizetype row) const { return qint64(m_words.at(row) << 2) >> 2; }
    qsizetype sharedAt(qsizetype row) const { return qsizetype(m_words.at(row) & payloadMask); }
    qsizetype sharedCount() const { return m_shared.size(); }
    const QVariant &sharedValue(qsizetype place) const { return m_shared.at(place); }
    QByteArrayView utf8At(qsizetype row) const
    {
        const quint64 word = m_words.at(row);
        return QByteArrayView(m_bytes.constData() + qsizetype((word & payloadMask) >> lengthBits),
                              qsizetype(word & ((quint64(1) << lengthBits) - 1)));
    }

    // The engine's own cells, as read.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char *utf8, qsizetype size);
    // A value of any engine, typed as above.
    void appendValue(const QVariant &value);
    // A value made elsewhere (a file's preview), kept exactly as given.
    void appendAsIs(const QVariant &value);
    void setValue(qsizetype row, const QVariant &value);
    void remove(qsizetype row);
    // Drops the rows from `rows` on (a slice read again).
    void truncate(qsizetype rows);
    // The row holding that whole number (a key), or -1. A column of ascending whole numbers (a list read in
    // key order, new rows appended) is searched by halves, any other from its end.
    qsizetype rowOfInteger(qint64 value) const;
    // The look-ups that share repeated values are needed only while a whole list is read.
    void finishLoad();

    // Bytes held, for the benchmark's account of memory.
    qsizetype bytes() const;

    // The top two bits of a word say what the rest holds (Kind); an own text's word holds its place in
    // m_bytes above its length.
    static constexpr int tagShift = 62;
    static constexpr quint64 payloadMask = (quint64(1) << tagShift) - 1;
    static constexpr int lengthBits = 24;

private:
    quint64 typedWord(const QVariant &value);
    quint64 shared(const QVariant &value);
    quint64 sharedText(QByteArrayView utf8);
    quint64 ownText(QByteArrayView utf8);
    quint64 dateTimeOf(QByteArrayView utf8);
    bool integersAscending() const;
    void forgetOrder();

    bool m_dateTimes;
    QVector<quint64> m_words;
    QVector<QVariant> m_shared;
    QByteArray m_bytes;
    // Repeated texts (and date texts) by their UTF-8 bytes; the keys view m_keys, which never move.
    QHash<QByteArrayView, quint64> m_seen;
    QList<QByteArray> m_keys;
    bool m_seenFull = false;
    // Whether the first m_orderedUpTo words are whole numbers in strictly ascending order.
    mutable bool m_ascending = true;
    mutable qsizetype m_orderedUpTo = 0;
};
