#pragma once

#include <QString>

// Identity numbers and phones as an operator without 查看个人信息 sees them. Pure text rules, so a grid,
// a report, a tile or an export of any list model shows the same masked text for the same value.
enum class PersonalKind : quint8
{
    None,
    IdentityNumber, // 110101********1234: the place code and the last four kept
    Phone,          // 138****5678: the first three and the last four kept
    Mentions,       // free text (a log row's summary): every identity number and mobile in it masked
    Name,           // a person's name: shown as it is, but a list holding it is personal data
};

// Whether the kind is shown masked to an operator without 查看个人信息 (all but None and Name).
bool isMaskedKind(PersonalKind kind);

// Keeps the first 6 and the last 4 characters of a number of 11 or more; a shorter one keeps its last
// quarter. Blanks around the number are dropped; an empty text stays empty.
QString maskIdentityNumber(const QString &text);
// Keeps the first 3 and the last 4 characters of a number of 8 or more; a shorter one keeps its last
// quarter.
QString maskPhone(const QString &text);
// Masks the runs of digits in a free text that read as an identity number (15 or 18 characters, the
// last may be X) or a mobile number (11 digits starting with 1).
QString maskMentions(const QString &text);

QString maskPersonal(PersonalKind kind, const QString &text);

// The stored columns that hold identity numbers or phones wherever they appear (ryxx keeps the identity
// number in chuanghao): a report template may name one its grid does not show.
PersonalKind personalFieldKind(const QString &field);
