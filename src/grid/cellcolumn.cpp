/*
 * Keeps one list column as a vector of 64-bit words tagged in their top two bits, with shared
 * QVariants and a UTF-8 byte buffer for what a word cannot hold. While a list loads, repeated
 * short texts and date texts are looked up in m_seen so that each is stored once; finishLoad ends
 * that for texts. The column also tracks, lazily, how long a prefix of strictly ascending whole
 * numbers it has checked. rowOfInteger searches that prefix by halves, and setValue, remove and
 * truncate keep or reset it.
 */
#include "grid/cellcolumn.h"

#include "core/blanks.h"
#include "core/dateformat.h"
#include "db/sql.h"

#include <algorithm>
#include <limits>

namespace {

// The tags of CellColumn::Kind.
enum Tag : quint64
{
    NullTag = 0,
    IntegerTag = 1,
    SharedTag = 2, // the place of a value in the column's shared values
    TextTag = 3,   // a place in the column's bytes (38 bits) and a length (24 bits)
};
constexpr int tagShift = CellColumn::tagShift;
constexpr quint64 payloadMask = CellColumn::payloadMask;
constexpr int lengthBits = CellColumn::lengthBits;
// Keeps the public Kind in step with these tags, since kindAt reads the top two bits straight into
// a Kind.
static_assert(int(CellColumn::Kind::Text) == TextTag && int(CellColumn::Kind::Shared) == SharedTag);
// 2^24 − 1 = 16777215: the longest text kept in m_bytes, and also the mask that reads a text
// word's length.
constexpr qint64 longestOwnText = (qint64(1) << lengthBits) - 1;
// Whole numbers from −2^61 up to 2^61 − 1 fit the 62 payload bits; any others are kept shared.
constexpr qint64 integerLimit = qint64(1) << 61;
// Sixteen characters of Chinese: department, building, floor and the like repeat; names and identity
// numbers keep being new, and past this many distinct texts a column stops looking them up.
constexpr qsizetype longestSharedText = 48;
constexpr qsizetype mostSharedTexts = 4096;

// The mask cuts a negative number's upper sign bits: −1 becomes tag 1 over 62 one-bits, and
// integerOf shifts them back out to −1.
constexpr quint64 makeWord(Tag tag, quint64 payload)
{
    return (quint64(tag) << tagShift) | (payload & payloadMask);
}

Tag tagOf(quint64 word)
{
    return Tag(word >> tagShift);
}

qint64 integerOf(quint64 word)
{
    // The payload's sign bit spread over the tag.
    return qint64(word << 2) >> 2;
}

// trimBlanks on the stored UTF-8 bytes.
QByteArrayView trimmed(QByteArrayView text)
{
    const auto [begin, end] = keptByTrim(
        text.size(), [text](qsizetype i) { return char16_t(static_cast<unsigned char>(text.at(i))); });
    return text.sliced(begin, end - begin);
}

const QString &emptyText()
{
    // An empty text stays a text, apart from NULL.
    static const QString empty = QStringLiteral("");
    return empty;
}

} // namespace

QVariant CellColumn::at(qsizetype row) const
{
    const quint64 word = m_words.at(row);
    switch (tagOf(word)) {
    case NullTag:
        return QVariant();
    case IntegerTag:
        return QVariant(qlonglong(integerOf(word)));
    case SharedTag:
        return m_shared.at(qsizetype(word & payloadMask));
    case TextTag:
        break;
    }
    // The length sits in the low 24 bits and the place in m_bytes in the 38 bits above; length 0
    // marks an empty text, which owns no bytes.
    const qsizetype length = qsizetype(word & longestOwnText);
    if (length == 0)
        return QVariant(emptyText());
    const qsizetype offset = qsizetype((word & payloadMask) >> lengthBits);
    return QVariant(QString::fromUtf8(m_bytes.constData() + offset, length));
}

quint64 CellColumn::shared(const QVariant &value)
{
    m_shared.append(value);
    return makeWord(SharedTag, quint64(m_shared.size() - 1));
}

quint64 CellColumn::ownText(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return makeWord(TextTag, 0);
    // A text too long for the 24-bit length field is kept whole as a shared QString.
    if (utf8.size() > longestOwnText)
        return shared(QVariant(QString::fromUtf8(utf8)));
    const auto offset = quint64(m_bytes.size());
    m_bytes.append(utf8.data(), utf8.size());
    return makeWord(TextTag, (offset << lengthBits) | quint64(utf8.size()));
}

quint64 CellColumn::sharedText(QByteArrayView utf8)
{
    // Empty texts, texts over 48 bytes, and every text once m_seenFull is set (by the 4096th entry
    // or by finishLoad) skip the lookup.
    if (utf8.isEmpty() || utf8.size() > longestSharedText || m_seenFull)
        return ownText(utf8);
    const auto it = m_seen.constFind(utf8);
    if (it != m_seen.constEnd())
        return *it;
    m_keys.append(utf8.toByteArray());
    const quint64 word = shared(QVariant(QString::fromUtf8(m_keys.constLast())));
    m_seen.insert(QByteArrayView(m_keys.constLast()), word);
    // From here on, even a repeat of a text already shared gets bytes of its own.
    m_seenFull = m_seen.size() >= mostSharedTexts;
    return word;
}

quint64 CellColumn::dateTimeOf(QByteArrayView utf8)
{
    // One parse per distinct stored text: check-in dates repeat across thousands of rows.
    const QByteArrayView text = trimmed(utf8);
    const auto it = m_seen.constFind(text);
    if (it != m_seen.constEnd())
        return *it;
    m_keys.append(text.toByteArray());
    const quint64 word = shared(QVariant(parseStoredDateTime(QString::fromUtf8(m_keys.constLast()))));
    m_seen.insert(QByteArrayView(m_keys.constLast()), word);
    return word;
}

quint64 CellColumn::typedWord(const QVariant &value)
{
    if (m_dateTimes) {
        // NULL and a blank text both look up the key of no bytes, so they share one parsed date.
        if (value.isNull())
            return dateTimeOf(QByteArrayView());
        if (value.typeId() == QMetaType::QString)
            return dateTimeOf(value.toString().toUtf8());
        // Any other value, such as a QDateTime from a server's driver, is converted by sqlDateTime
        // and shared without the lookup.
        return shared(QVariant(sqlDateTime(value)));
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return makeWord(NullTag, 0);
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short: {
        if (value.isNull())
            return makeWord(NullTag, 0);
        const qint64 whole = value.toLongLong();
        if (whole >= -integerLimit && whole < integerLimit)
            return makeWord(IntegerTag, quint64(whole));
        return shared(QVariant(qlonglong(whole)));
    }
    case QMetaType::ULongLong: {
        if (value.isNull())
            return makeWord(NullTag, 0);
        // A server's driver hands counts and sums over as unsigned; the grid sums and sorts one kind of
        // whole.
        const qulonglong whole = value.toULongLong();
        // Example: 5 comes back through the signed case as a packed whole number; 2^63 is past
        // qint64 and is shared as a double.
        if (whole <= qulonglong(std::numeric_limits<qint64>::max()))
            return typedWord(QVariant(qlonglong(whole)));
        return shared(QVariant(double(whole)));
    }
    case QMetaType::Double:
        return value.isNull() ? makeWord(NullTag, 0) : shared(QVariant(value.toDouble()));
    case QMetaType::QString: {
        // The QString is read in place and asked itself whether it is null, so a typed NULL text
        // such as sqlNullText() stays NULL while an empty text becomes the empty own text.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            return makeWord(NullTag, 0);
        return sharedText(trimmed(text.toUtf8()));
    }
    default:
        return value.isNull() ? makeWord(NullTag, 0) : shared(value);
    }
}

void CellColumn::appendNull()
{
    m_words.append(m_dateTimes ? dateTimeOf(QByteArrayView()) : makeWord(NullTag, 0));
}

void CellColumn::appendInteger(qint64 value)
{
    // A date-time column, or a number outside the packed range, takes the general path.
    if (m_dateTimes || value < -integerLimit || value >= integerLimit)
        m_words.append(typedWord(QVariant(qlonglong(value))));
    else
        m_words.append(makeWord(IntegerTag, quint64(value)));
}

void CellColumn::appendReal(double value)
{
    m_words.append(typedWord(QVariant(value)));
}

void CellColumn::appendText(const char *utf8, qsizetype size)
{
    const QByteArrayView text(utf8, size);
    m_words.append(m_dateTimes ? dateTimeOf(text) : sharedText(trimmed(text)));
}

void CellColumn::appendValue(const QVariant &value)
{
    m_words.append(typedWord(value));
}

void CellColumn::appendAsIs(const QVariant &value)
{
    m_words.append(value.isValid() ? shared(value) : makeWord(NullTag, 0));
}

void CellColumn::setValue(qsizetype row, const QVariant &value)
{
    m_words[row] = typedWord(value);
    // A change inside the checked prefix may break the order, so the check starts over; a row past
    // the prefix is checked when it is reached.
    if (row < m_orderedUpTo)
        forgetOrder();
}

void CellColumn::remove(qsizetype row)
{
    m_words.remove(row);
    // Taking a row out of ascending numbers leaves them ascending.
    if (row < m_orderedUpTo) {
        // Example: 1, 5, 3 was found not ascending; removing the 5 forgets the order, and the next
        // check finds 1, 3 ascending.
        if (m_ascending)
            --m_orderedUpTo;
        else
            forgetOrder();
    }
}

void CellColumn::truncate(qsizetype rows)
{
    m_words.resize(rows);
    // Cutting rows off an ascending prefix leaves it ascending; otherwise the break may have been
    // among the rows cut, so the order is checked again.
    if (m_ascending)
        m_orderedUpTo = qMin(m_orderedUpTo, rows);
    else
        forgetOrder();
}

bool CellColumn::integersAscending() const
{
    // The rows checked before stay checked; rows appended since are checked now.
    for (; m_ascending && m_orderedUpTo < m_words.size(); ++m_orderedUpTo) {
        // A cell that is not a packed whole number, or is not above the one before, ends the walk;
        // m_orderedUpTo still moves past it.
        const quint64 word = m_words.at(m_orderedUpTo);
        if (tagOf(word) != IntegerTag ||
            (m_orderedUpTo > 0 && integerOf(word) <= integerOf(m_words.at(m_orderedUpTo - 1))))
            m_ascending = false;
    }
    return m_ascending;
}

qsizetype CellColumn::rowOfInteger(qint64 value) const
{
    if (integersAscending()) {
        // Example: over 3, 7, 9, looking for 7 gives row 1; looking for 8 stops at 9 and gives -1.
        const auto it = std::lower_bound(m_words.cbegin(), m_words.cend(), value,
                                         [](quint64 word, qint64 v) { return integerOf(word) < v; });
        return it != m_words.cend() && integerOf(*it) == value ? qsizetype(it - m_words.cbegin()) : -1;
    }
    // Newer rows are at the end, and those are the ones a front desk touches most.
    for (qsizetype row = m_words.size() - 1; row >= 0; --row) {
        const quint64 word = m_words.at(row);
        // A packed whole number is compared directly; any other non-NULL cell goes through
        // at(row).toLongLong(), so a whole number kept shared for its size is still found.
        const bool found = tagOf(word) == IntegerTag
                               ? integerOf(word) == value
                               : tagOf(word) != NullTag && at(row).toLongLong() == value;
        if (found)
            return row;
    }
    return -1;
}

void CellColumn::forgetOrder()
{
    m_ascending = true;
    m_orderedUpTo = 0;
}

void CellColumn::finishLoad()
{
    m_seen.clear();
    m_keys.clear();
    m_seenFull = true;
}

qsizetype CellColumn::bytes() const
{
    // Counts reserved capacity, and for shared values only their QVariant slots; m_seen and m_keys
    // are not counted.
    return m_words.capacity() * qsizetype(sizeof(quint64)) +
           m_shared.capacity() * qsizetype(sizeof(QVariant)) + m_bytes.capacity();
}
