/*
 * Masks identity numbers and phone numbers by keeping a head and a tail and starring the middle.
 * It works on a single value or on every matching digit run in free text. maskPersonal routes a
 * value by its kind, and personalFieldKind picks the kind from a column name.
 */
#include "core/personaldata.h"

#include "core/text.h"

#include <QRegularExpression>

namespace {

QString masked(const QString &text, qsizetype head, qsizetype tail)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return t;
    if (t.size() < head + tail + 1) {
        // Too short to keep both ends: the last quarter is all that shows.
        const qsizetype kept = t.size() / 4;
        return QString(t.size() - kept, QLatin1Char('*')) + t.right(kept);
    }
    // For example, an 11-digit phone keeps 3 digits, stars 4 and keeps the last 4.
    return t.left(head) + QString(t.size() - head - tail, QLatin1Char('*')) + t.right(tail);
}

} // namespace

QString maskIdentityNumber(const QString &text)
{
    return masked(text, 6, 4);
}

QString maskPhone(const QString &text)
{
    return masked(text, 3, 4);
}

QString maskMentions(const QString &text)
{
    // Longest first: an 18-character number is not taken for a mobile inside it.
    static const QRegularExpression numbers(
        QStringLiteral("(?<![0-9A-Za-z])(\\d{17}[\\dXx]|\\d{15}|1\\d{10})(?![0-9A-Za-z])"));
    QString out;
    qsizetype last = 0;
    // The text between matches is copied unchanged; each match is masked according to its length,
    // and 11 characters are taken as a phone.
    for (auto it = numbers.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString number = match.captured(1);
        out += QStringView(text).mid(last, match.capturedStart(1) - last);
        out += number.size() == 11 ? maskPhone(number) : maskIdentityNumber(number);
        last = match.capturedEnd(1);
    }
    // With no match, last stays 0 and the input is returned as it was given, untrimmed.
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

bool isMaskedKind(PersonalKind kind)
{
    return kind != PersonalKind::None && kind != PersonalKind::Name;
}

QString maskPersonal(PersonalKind kind, const QString &text)
{
    switch (kind) {
    case PersonalKind::IdentityNumber:
        return maskIdentityNumber(text);
    case PersonalKind::Phone:
        return maskPhone(text);
    case PersonalKind::Mentions:
        return maskMentions(text);
    case PersonalKind::None:
    case PersonalKind::Name:
        break;
    }
    return text;
}

PersonalKind personalFieldKind(const QString &field)
{
    const QString name = field.toLower();
    if (name == u"sfz" || name == u"chuanghao")
        return PersonalKind::IdentityNumber;
    if (name == u"moblie" || name == u"dianhua")
        return PersonalKind::Phone;
    return PersonalKind::None;
}
